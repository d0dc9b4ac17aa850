#ifndef MAINWINDOWACCESS_H
#define MAINWINDOWACCESS_H

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/mainwindow.h"
#include "hud/clock/hudclock.h"
#include "hud/combat/hudcombat.h"
#include "hud/deco/huddecogrid.h"
#include "hud/exp/hudexp.h"
#include "hud/map/hudmap.h"
#include "hud/stats/hudstats.h"
#include "ui_mainwindow.h"

// Reaches the main window's private members for the tests.
class MainWindowTestAccess
{
public:
    using saveFileNameFunction = MainWindow::saveFileNameFunction;

    explicit MainWindowTestAccess(MainWindow *window) : w(window) {}

    Ui::MainWindow *ui() const { return w->ui; }
    settingsStore &settings() const { return w->settings; }
    const QStringList &pendingLines() const { return w->pendingLines; }
    QFile *logFile() const { return w->logFile; }
    QString playerDataPath() const { return w->playerDataPath; }
    QString characterName() const { return w->characterName; }

    hudMap *map() const { return w->mapWindow; }
    hudExp *exp() const { return w->expWindow; }
    hudStats *stats() const { return w->statsWindow; }
    hudClock *clock() const { return w->clockWindow; }
    hudDecoGrid *deco() const { return w->decoGridWindow; }
    hudCombat *combat() const { return w->combatWindow; }
    QTimer *controlPointTimer() const { return w->controlPointTimer; }
    QTimer *trackPlayerTimer() const { return w->trackPlayerTimer; }
    int logTimerId() const { return w->logTimerId; }
    int controlPointSeconds() const { return w->controlPointSeconds; }
    int controlPointWave() const { return w->controlPointWave; }

    // The overlays that the main window's controls switch, in the order of its buttons.
    QList<hudWindow *> fiveOverlays() const { return {map(), exp(), stats(), clock(), combat()}; }

    QList<QSoundEffect *> sounds() const
    {
        return {&w->waveSound,    &w->warning1Sound, &w->warning2Sound, &w->saleSound,
                &w->messageSound, &w->logonSound,    &w->logoffSound};
    }
    QSoundEffect &waveSound() const { return w->waveSound; }
    QSoundEffect &warning1Sound() const { return w->warning1Sound; }
    QSoundEffect &warning2Sound() const { return w->warning2Sound; }

    void tickControlPoint() const { w->controlPointTimerEvent(); }
    void exportCsv() const { w->exportCurrentVisibleAsCSV(); }
    void about() const { w->showAboutDialog(); }
    void credits() const { w->showCreditsDialog(); }

    static MainWindow::saveFileNameFunction &saveFileNameHook() { return MainWindow::saveFileNameHook; }

private:
    MainWindow *w;
};

// A main window built in the current folder. The overlays and the tracking timer outlive the
// window in the program; here they go with it, so that one test's windows do not tick into the next.
class startedWindow
{
public:
    startedWindow() : window(new MainWindow), access(window.get()) {}
    ~startedWindow()
    {
        // Destroying sound effects while others still load can deadlock in Qt's sample cache
        // (with or without a sound server): the window is left to the end of the process, as
        // the program's own is, with its timers stopped and its windows hidden, so that it
        // does not tick into the next test.
        access.controlPointTimer()->stop();
        access.trackPlayerTimer()->stop();
        window->killTimer(access.logTimerId());
        for (hudWindow *overlay : access.fiveOverlays())
            overlay->hide();
        window.release()->hide();
    }

    MainWindow *operator->() const { return window.get(); }
    MainWindow *get() const { return window.get(); }
    Ui::MainWindow *ui() const { return access.ui(); }
    const MainWindowTestAccess &a() const { return access; }

private:
    std::unique_ptr<MainWindow> window;
    MainWindowTestAccess access;
};

// Answers the next modal dialog or popup menu once it is open: a dialog's exec or a menu's exec
// returns only when the answer has closed it.
class answerer
{
public:
    enum kind { modal, popup };

    answerer(kind which, std::function<void(QWidget *)> answer) : which(which), answer(std::move(answer))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *open =
                this->which == modal ? QApplication::activeModalWidget() : QApplication::activePopupWidget();
            if (!open)
                return;
            timer.stop();
            ++answered;
            this->answer(open);
        });
        timer.start(10);
    }

    int answered = 0;

private:
    kind which;
    std::function<void(QWidget *)> answer;
    QTimer timer;
};

// Reads "settings.cfg" of the current folder and returns the value of one key, or a null string.
inline QString storedSetting(const QString &key)
{
    QFile file("settings.cfg");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(key + "=[")) {
            const int end = line.lastIndexOf(']');
            return line.mid(key.size() + 2, end - key.size() - 2);
        }
    }
    return QString();
}

#endif
