#ifndef HUDCOMBAT_H
#define HUDCOMBAT_H

#include "hud/hudwindow.h"

#include <QList>

class QToolButton;
class combatTracker;
class settingsStore;

namespace Ui {
class hudCombat;
}

// Combat statistics per location: a "Default" tab that counts every combat line and one
// tab per location entered or opened with "+".
class hudCombat : public hudWindow
{
    Q_OBJECT

public:
    hudCombat(QWidget *parent, settingsStore *settings);
    ~hudCombat() override;

    QString currentLocation() const;
    void addCombatLine(QString line);
    void disableSorting();
    void enableSorting();
    void setLocation(QString name);

private slots:
    void newLocationButton();

private:
    void addTracker(const QString &name);

    QToolButton *newTabButton;
    int counter;
    Ui::hudCombat *ui;
    settingsStore *settings;
    QList<combatTracker *> trackers;
    combatTracker *current;
    combatTracker *defaultTracker;
    // A parse batch is running: every table keeps its sorting off until it ends.
    bool batchRunning;
};

#endif
