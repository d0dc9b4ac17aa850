#ifndef HUDCLOCK_H
#define HUDCLOCK_H

#include "hud/clock/clockevent.h"
#include "hud/hudwindow.h"

#include <QButtonGroup>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>

class QLabel;
class QSoundEffect;
class QTimerEvent;
class Ui_hudClock;
class settingsStore;
class notificationManager;

// The clock with scheduled events and user timers that warn ahead of time.
class hudClock : public hudWindow
{
    Q_OBJECT

public:
    hudClock(QWidget *parent, settingsStore *settings, notificationManager *notifications);
    ~hudClock() override;

    void setAlarmVolume(float volume);

    // Lists a record if it begins within the look-ahead; file events are first moved to local time.
    void addEvent(clockEvent event);
    void addTimer(QString name, int seconds);

    // Listed events and their row labels, parallel, in listing order.
    const QList<clockEvent> &eventList() const { return events; }
    const QList<QLabel *> &rowLabels() const { return eventLabels; }
    QSoundEffect *alarm() const { return alarmSound; }
    int utcOffsetHours() const { return localUtcOffset; }

    // The settings button: a menu that adds a timer.
    void showSettings(QPoint pos) override;

    // Where no compositor shows it through, the overlay is opaque; checked each time it shows.
    void setVisible(bool visible) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void removeButtonGroupClicked(int eventID);
    void addTimerActionClicked();
    void plusButtonGroupClicked(int eventID);
    void infoButtonGroupClicked(int eventID);

private:
    void setSeeThrough(bool on);
    void loadEvents();
    void loadEventFile(QString fileName);
    void raiseWarning(int index, int minutes);
    QPushButton *makeRowButton(const QString &image);
    // `name` cut, with an ellipsis, to what a row of `label` shows beside its countdown and
    // buttons on the desktop, so that no name widens the clock past it.
    QString nameWithinDesktop(const QString &name, QLabel *label) const;

    int eventCounter;
    bool seeThrough;
    std::unique_ptr<Ui_hudClock> ui;
    int clockTimerId;
    int localUtcOffset;
    QLocale locale;
    QList<clockEvent> events;
    QList<QLabel *> eventLabels;
    QButtonGroup plusButtonGroup;
    QButtonGroup removeButtonGroup;
    QButtonGroup infoButtonGroup;
    QString lastTimerName;
    QString lastTimerAmount;
    settingsStore *settings;
    QSoundEffect *alarmSound;
    notificationManager *notifications;
};

#endif
