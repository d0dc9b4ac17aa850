#ifndef LOGFIXTURE_H
#define LOGFIXTURE_H

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTextDocumentFragment>
#include <QTimerEvent>
#include <memory>

#include "app/mainwindow.h"
#include "common/timesource.h"
#include "notify/notification.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

// Reaches the main window's private members for the tests of the follower and router.
class MainWindowTestAccess
{
public:
    explicit MainWindowTestAccess(MainWindow &w) : w(w) {}

    Ui::MainWindow *ui() const { return w.ui; }
    settingsStore &settings() const { return w.settings; }
    notificationManager &notifications() const { return w.notifications; }
    QStringList &pendingLines() const { return w.pendingLines; }
    bool &bulkParse() const { return w.bulkParse; }
    int &lineCounter() const { return w.lineCounter; }
    QFile *logFile() const { return w.logFile; }
    QDateTime lastRead() const { return w.lastRead; }
    hudCombat *combatWindow() const { return w.combatWindow; }
    hudExp *expWindow() const { return w.expWindow; }
    hudStats *statsWindow() const { return w.statsWindow; }
    QSoundEffect &saleSound() const { return w.saleSound; }
    QSoundEffect &messageSound() const { return w.messageSound; }
    QSoundEffect &logonSound() const { return w.logonSound; }
    QSoundEffect &logoffSound() const { return w.logoffSound; }

    void parseLine(const QString &line) const { w.parseLine(line); }
    void tick() const
    {
        QTimerEvent event(w.logTimerId);
        w.timerEvent(&event);
    }
    // Tests deliver every tick themselves; the window keeps a timer of that id for its
    // destructor, only one that never fires during a test.
    void stopLogTimer() const
    {
        w.killTimer(w.logTimerId);
        w.logTimerId = w.startTimer(24 * 3600 * 1000);
    }
    int logTimerId() const { return w.logTimerId; }

private:
    MainWindow &w;
};

// A working folder with a game folder for the character Bob, and the main window on it.
class logFixture
{
public:
    // `extraSettings` are "settings.cfg" lines; `todaysLog`, when not null, is written as
    // today's chat log before the window starts.
    explicit logFixture(const QByteArray &extraSettings = QByteArray(),
                        const QByteArray &todaysLog = QByteArray())
    {
        folder.writeSettings("APPDATAPATH=[" + folder.filePath("game/").toUtf8() +
                             "]\nCHARACTERNAME=[Bob]\n" + extraSettings);
        QDir().mkpath(folder.filePath("game/ChatLogs"));
        if (!todaysLog.isNull())
            writeLog(timeSource::today(), todaysLog);
    }

    MainWindow &start()
    {
        window = std::make_unique<MainWindow>();
        access = std::make_unique<MainWindowTestAccess>(*window);
        access->stopLogTimer();
        return *window;
    }

    QString logName(const QDate &day) const
    {
        return folder.filePath("game/ChatLogs/SotAChatLog_Bob_" + day.toString("yyyy-MM-dd") + ".txt");
    }
    void writeLog(const QDate &day, const QByteArray &content) const
    {
        QFile f(logName(day));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    void appendLog(const QDate &day, const QByteArray &content) const
    {
        QFile f(logName(day));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(content);
    }

    // Qt's sample cache can deadlock when sound effects go while others still load (with or
    // without a sound server: the wait for its loading thread never ends), and fails to load
    // them again once released; the window is left to the end of the process, as the
    // program's own window is.
    ~logFixture()
    {
        if (window)
            window.release()->hide();
    }

    MainWindowTestAccess &w() const { return *access; }

    static QStringList rows(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Titles of the pop-ups on screen, oldest first.
    QStringList popupTitles() const
    {
        QStringList titles;
        for (notification *popup : access->notifications().notificationList())
            titles
                << QTextDocumentFragment::fromHtml(popup->findChild<QLabel *>("title")->text()).toPlainText();
        return titles;
    }

    workingFolder folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowTestAccess> access;
};

#endif
