#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QDateTime>
#include <QMainWindow>
#include <QSoundEffect>
#include <QString>
#include <QStringList>

#include "log/chatline.h"
#include "notify/notificationmanager.h"
#include "settings/settingsstore.h"

class QAction;
class QFile;
class QListWidget;
class QProgressDialog;
class QTextStream;
class QTimer;
class hudMap;
class hudExp;
class hudStats;
class hudClock;
class hudDecoGrid;
class hudCombat;

namespace Ui {
class MainWindow;
}

// The main window owns and feeds everything: settings, pop-ups, sounds, the six overlays,
// and the chat log follower and line router (in log/).
class MainWindow : public QMainWindow
{
    Q_OBJECT

    friend class MainWindowTestAccess;

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void changeTabViaContext(QAction *action);
    void toggleOnTop(bool state);
    void toggleFrameless(bool state);
    void toggleFramelessCheck();
    void setOpacityValue(int value);
    void exportCurrentVisibleAsCSV();
    void showAboutDialog();
    void showConfigDialog();
    void on_btnControlPoint_clicked();
    void controlPointTimerEvent();
    void mainTrackPlayerTimerEvent();
    void on_btnMapWindow_clicked();
    void setMapOpacityValue(int newValue);
    void on_chkMapClickthrough_toggled(bool checked);
    void on_btnExpWindow_clicked();
    void setExpOpacityValue(int newValue);
    void on_chkExpClickthrough_toggled(bool checked);
    void on_btnStatsWindow_clicked();
    void setStatsOpacityValue(int newValue);
    void on_chkStatsClickthrough_toggled(bool checked);
    void on_btnClockWindow_clicked();
    void setClockOpacityValue(int newValue);
    void on_chkClockClickthrough_toggled(bool);
    void on_btnDeco_clicked();
    void setCombatOpacityValue(int newValue);
    void on_btnCombatWindow_clicked();
    void on_chkCombatClickthrough_toggled(bool);
    void showCreditsDialog();
    void changeEvent(QEvent *e) override;

private:
    // Controls (app/)
    void setVolume(int percent);
    QString windowSettings() const;
    void applyWindowSettings(QString text);
    void saveAllWindowSettings();
    void restoreAllWindowSettings();

    // Asks for the CSV file name: parent, caption, start folder, filter. The file dialog by default;
    // tests put their own answer here.
    using saveFileNameFunction = QString (*)(QWidget *, const QString &, const QString &, const QString &);
    static saveFileNameFunction saveFileNameHook;

    // Follower (log/)
    void beginParseBatch();
    void endParseBatch();
    void followLog();
    void checkChangeOfDay();
    void switchLogFile(const QString &fileName);
    void readNewLines();
    QByteArray readLogBytes();
    bool logRewrittenInPlace();
    void runBatch();

    // Line router (log/)
    void parseLine(QString line);
    void classifyLine(const QString &line);
    void parseSalvageLine(QString line);
    void addCraftingLine(QString line);
    void addFishingLine(QString line);
    void addLineTrimmed(QListWidget *list, QString line);
    void releaseHeldLines();

    settingsStore settings;
    notificationManager notifications;
    QString appDataPath;
    QStringList pendingLines;
    Ui::MainWindow *ui;
    QFile *logFile;
    QTextStream *logStream;
    QString characterName;
    QString playerDataPath;
    QAction *framelessAction;
    int logTimerId;
    QString statusBarStyleSheet;
    bool bulkParse;
    int lineCounter;
    int processEventsInterval;
    QProgressDialog *progressDialog;
    QDateTime lastRead;
    hudMap *mapWindow;
    hudExp *expWindow;
    hudStats *statsWindow;
    hudClock *clockWindow;
    hudDecoGrid *decoGridWindow;
    hudCombat *combatWindow;
    QTimer *controlPointTimer;
    QTimer *trackPlayerTimer;
    int controlPointWave;
    int controlPointSeconds;
    QSoundEffect waveSound;
    QSoundEffect warning1Sound;
    QSoundEffect warning2Sound;
    QSoundEffect saleSound;
    QSoundEffect messageSound;
    QSoundEffect logonSound;
    QSoundEffect logoffSound;
    int pressX;
    int pressY;

    // A bulk batch's appends to a hidden trimmed list, made in one go at the batch's end: its
    // trimming first takes `taken` rows from the list's top, then `lines` join at the bottom.
    struct heldLines
    {
        int taken = 0;
        QStringList lines;
    };
    bool holdingLines = false;
    heldLines heldLog;
    heldLines heldChat;
    heldLines heldDebug;

    // Follower state beyond the log file itself (log/).
    bool batchRunning = false; // a tick arriving inside a batch waits for its end
    bool tickHeldBack = false;
    chatLine::lineSplitter logSplitter; // keeps the game's last line until its line end arrives
    QDate logDay;                       // the day of the followed file, taken from lastRead at the first tick
    // The last bytes read before the followed file's position, to tell a rewrite from growth.
    QByteArray logTail;
};

#endif
