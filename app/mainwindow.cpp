#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include "app/statustiprelay.h"
#include "common/timesource.h"
#include "hud/clock/hudclock.h"
#include "hud/combat/hudcombat.h"
#include "hud/deco/huddecogrid.h"
#include "hud/exp/hudexp.h"
#include "platform/windowkeeper.h"
#include "hud/map/hudmap.h"
#include "hud/stats/hudstats.h"
#include "ui_mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), settings(), notifications(), ui(new Ui::MainWindow), logFile(nullptr),
      logStream(nullptr), framelessAction(nullptr), logTimerId(0), bulkParse(false), lineCounter(0),
      processEventsInterval(10000), progressDialog(nullptr), lastRead(), mapWindow(nullptr),
      expWindow(nullptr), statsWindow(nullptr), clockWindow(nullptr), decoGridWindow(nullptr),
      combatWindow(nullptr), controlPointTimer(nullptr), trackPlayerTimer(nullptr), controlPointWave(0),
      controlPointSeconds(0), pressX(0), pressY(0)
{
    ui->setupUi(this);

    // May run the settings dialog modally when the file is missing or of another version.
    settings.readSettingsFile();
    appDataPath = settings.APPDATAPATH;

    mapWindow = new hudMap();
    expWindow = new hudExp();
    statsWindow = new hudStats();
    clockWindow = new hudClock(this, &settings, &notifications);
    decoGridWindow = new hudDecoGrid();
    combatWindow = new hudCombat(this, &settings);

    warning1Sound.setSource(QUrl::fromLocalFile(":/warning1.wav"));
    warning2Sound.setSource(QUrl::fromLocalFile(":/warning2.wav"));
    messageSound.setSource(QUrl::fromLocalFile(":/message.wav"));
    waveSound.setSource(QUrl::fromLocalFile(":/wave.wav"));
    saleSound.setSource(QUrl::fromLocalFile(":/sale.wav"));
    logonSound.setSource(QUrl::fromLocalFile(":/logon.wav"));
    logoffSound.setSource(QUrl::fromLocalFile(":/logoff.wav"));

    // Some window managers frame a window in a way that Qt misreads its place by, or drop its
    // stacking; before its place is restored.
    windowKeeper::attach(this, windowKeeper::mainWindow);
    restoreAllWindowSettings();

    logTimerId = startTimer(1000, Qt::CoarseTimer);

    controlPointTimer = new QTimer(this);
    connect(controlPointTimer, SIGNAL(timeout()), this, SLOT(controlPointTimerEvent()));

    trackPlayerTimer = new QTimer();
    connect(trackPlayerTimer, SIGNAL(timeout()), this, SLOT(mainTrackPlayerTimerEvent()));

    lineCounter = 0;

    setVolume(settings.VOLUME);

    characterName = settings.CHARACTERNAME;

    // The action's signal is not connected yet, so the window flags are set here directly;
    // off means staying below other windows.
    ui->actionStay_On_Top->setChecked(settings.STARTALWAYSONTOP);
    toggleOnTop(settings.STARTALWAYSONTOP);

    if (settings.STARTTRACKPLAYER)
        mapWindow->setTrackPlayer(true);

    lastRead = timeSource::now();

    ui->tblCraftingSalvage->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->centralWidget->layout()->setContentsMargins(1, 1, 1, 1);

    setWindowTitle("Tarnwick - " + characterName);

    const QString logFilePrefix = appDataPath + "ChatLogs/SotAChatLog_" + characterName;
    playerDataPath = appDataPath + "CurrentPlayerData.xml";
    const QDateTime today = timeSource::now();

    // Adding a day to an invalid date keeps it invalid, so both ends must be valid for the loop to end.
    if (settings.PARSEPASTDAY && settings.PARSEPASTDAYBEGIN.isValid() && settings.PRASEPASTDAYEND.isValid()) {
        for (QDateTime day = settings.PARSEPASTDAYBEGIN; day < settings.PRASEPASTDAYEND;
             day = day.addDays(1)) {
            QFile pastFile(logFilePrefix + "_" + day.toString("yyyy-MM-dd") + ".txt");
            if (!pastFile.exists() || !pastFile.open(QIODevice::ReadOnly))
                continue;
            // Decoded as today's file is, a byte order mark included; a past day's last line
            // counts even without its line end.
            chatLine::lineSplitter pastSplitter;
            pendingLines.append(pastSplitter.feed(pastFile.readAll()));
            if (pastSplitter.hasPending())
                pendingLines.append(pastSplitter.flush());
            pastFile.close();
        }
    }

    logFile = new QFile(logFilePrefix + "_" + today.toString("yyyy-MM-dd") + ".txt");
    if (logFile->exists())
        logFile->open(QIODevice::ReadOnly);
    else
        setWindowTitle(windowTitle() + " LOG FILE NOT FOUND");

    setWindowTitle(windowTitle() + QString(48, ' ') + versionText());

    logStream = new QTextStream(logFile);

    // Through the follower's splitter rather than the stream, so that a last line the game
    // is still writing is kept back until its end arrives instead of being split in two.
    if (settings.PARSECURRENTDAY && logFile->isOpen())
        pendingLines.append(logSplitter.feed(readLogBytes()));

    connect(ui->actionStay_On_Top, SIGNAL(toggled(bool)), this, SLOT(toggleOnTop(bool)));
    connect(ui->actionFrameless, SIGNAL(toggled(bool)), this, SLOT(toggleFrameless(bool)));
    connect(ui->sldOpacity, SIGNAL(valueChanged(int)), this, SLOT(setOpacityValue(int)));
    connect(ui->actionCurrent_Visible_Table_csv, &QAction::triggered, this,
            &MainWindow::exportCurrentVisibleAsCSV);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAboutDialog);
    connect(ui->actionCredits, &QAction::triggered, this, &MainWindow::showCreditsDialog);
    connect(ui->actionConfiguration, &QAction::triggered, this, &MainWindow::showConfigDialog);

    installEventFilter(this);

    // The context menus' status tips, the only messages of the status bar.
    auto *statusTips = new statusTipRelay(ui->statusBar, this);
    for (QWidget *window : std::initializer_list<QWidget *>{this, mapWindow, expWindow, statsWindow,
                                                            clockWindow, decoGridWindow, combatWindow})
        statusTips->watch(window);

    trackPlayerTimer->start(1250);

    // Connected last, so the positions restored above set no opacity.
    connect(ui->sldMapOpacity, SIGNAL(valueChanged(int)), this, SLOT(setMapOpacityValue(int)));
    connect(ui->sldExpOpacity, SIGNAL(valueChanged(int)), this, SLOT(setExpOpacityValue(int)));
    connect(ui->sldStatsOpacity, SIGNAL(valueChanged(int)), this, SLOT(setStatsOpacityValue(int)));
    connect(ui->sldClockOpacity, SIGNAL(valueChanged(int)), this, SLOT(setClockOpacityValue(int)));
    connect(ui->sldCombatOpacity, SIGNAL(valueChanged(int)), this, SLOT(setCombatOpacityValue(int)));
}

MainWindow::~MainWindow()
{
    logFile->close();
    killTimer(logTimerId);
    delete ui;
    // Nothing reads the followed file after this point; release it rather than leave it to the process.
    delete logStream;
    delete logFile;
}

void MainWindow::closeEvent(QCloseEvent *)
{
    saveAllWindowSettings();
    settings.writeSettingsFile();
    // The decoration grid stays as it is.
    expWindow->close();
    mapWindow->close();
    statsWindow->close();
    clockWindow->close();
    combatWindow->close();
    notifications.closeAll();
}
