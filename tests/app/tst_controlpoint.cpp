// The control point wave timer: its label, its wave count, its warnings and its reset, with the
// test standing in for the one-second timer.

#include <QtTest>

#include "mainwindowaccess.h"
#include "testsupport.h"

// QtTest runs init and cleanup around every data row too, so no row inherits the count, wave or
// button text of another.
class tst_controlpoint : public QObject
{
    Q_OBJECT

private slots:
    // The settings are written before the window is built, because settingsStore::readSettingsFile
    // opens a modal dialog when it finds no file.
    void init()
    {
        folder.reset(new workingFolder);
        folder->writeSettings();
        window.reset(new startedWindow);
    }
    void cleanup()
    {
        // The window goes first, so its timers are stopped before its folder is given up.
        window.reset();
        folder.reset();
    }

    void startsOnClick();
    void label_data();
    void label();
    void resetAndRestart();
    void sounds_data();
    void sounds();

private:
    // Ticks until the counted seconds reach `seconds`.
    void tickTo(int seconds)
    {
        // A target already reached ticks nothing, so targets within one test must rise.
        while (window->a().controlPointSeconds() < seconds)
            window->a().tickControlPoint();
    }
    QString status() const { return window->ui()->lblControlPointStatus->text(); }

    std::unique_ptr<workingFolder> folder;
    std::unique_ptr<startedWindow> window;
};

void tst_controlpoint::startsOnClick()
{
    Ui::MainWindow *ui = window->ui();
    QTimer *timer = window->a().controlPointTimer();
    QVERIFY(!timer->isActive());

    ui->btnControlPoint->click();
    QCOMPARE(ui->btnControlPoint->text(), QString("Reset Control Point Timer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // The label waits for the first tick.
    QCOMPARE(status(), QString("Timer Off"));

    // The timer's tick is the slot the test calls.
    QSignalSpy ticks(timer, &QTimer::timeout);
    // 1500 ms leaves room for one tick of 1000 ms but not for a second, so the label must show 2.
    QVERIFY(ticks.wait(1500));
    QCOMPARE(status(), QString("Wave: 1  Time in wave: 2  Total Time: 0:02"));
}

void tst_controlpoint::label_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("first tick") << 2 << "Wave: 1  Time in wave: 2  Total Time: 0:02";
    QTest::newRow("past a minute") << 65 << "Wave: 1  Time in wave: 65  Total Time: 1:05";
    // 180 is a full wave, so the time in the wave is back at 0 while the number rises only with
    // the next tick, at 181.
    QTest::newRow("new wave, old number") << 180 << "Wave: 1  Time in wave: 0  Total Time: 3:00";
    QTest::newRow("second wave") << 181 << "Wave: 2  Time in wave: 1  Total Time: 3:01";
    QTest::newRow("third wave") << 361 << "Wave: 3  Time in wave: 1  Total Time: 6:01";
    // 600 is three waves of 180 and 60 seconds more, hence wave 4 at 60.
    QTest::newRow("ten minutes") << 600 << "Wave: 4  Time in wave: 60  Total Time: 10:00";
}

void tst_controlpoint::label()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);

    window->ui()->btnControlPoint->click();
    // With the real timer stopped, only the calls in tickTo move the count.
    window->a().controlPointTimer()->stop();
    tickTo(seconds);
    QCOMPARE(status(), text);
}

void tst_controlpoint::resetAndRestart()
{
    Ui::MainWindow *ui = window->ui();
    ui->btnControlPoint->click();
    // 200 passes the wave limit of 180 once, giving wave 2. The timer is left running so that the
    // check after the next click shows that the click stopped it.
    tickTo(200);
    QCOMPARE(window->a().controlPointWave(), 2);

    ui->btnControlPoint->click();
    QCOMPARE(status(), QString("Control Point Timer Off"));
    QCOMPARE(ui->btnControlPoint->text(), QString("Start Control Point Timer"));
    QVERIFY(!window->a().controlPointTimer()->isActive());
    QCOMPARE(window->a().controlPointWave(), 0);

    ui->btnControlPoint->click();
    window->a().controlPointTimer()->stop();
    // Showing 2 again, and not 201, proves that the restart began a new count.
    window->a().tickControlPoint();
    QCOMPARE(status(), QString("Wave: 1  Time in wave: 2  Total Time: 0:02"));

    // Any other text on the button is no state: the click does nothing.
    ui->btnControlPoint->setText("Paused");
    ui->btnControlPoint->click();
    QCOMPARE(ui->btnControlPoint->text(), QString("Paused"));
    // Still the wave from the single tick above; a reset would have made it 0.
    QCOMPARE(window->a().controlPointWave(), 1);
}

// Each row names the one check box to clear by its object name; the empty name clears none.
void tst_controlpoint::sounds_data()
{
    QTest::addColumn<QString>("unchecked");
    QTest::addColumn<QStringList>("heard"); // at seconds 150, 165 and 180 ("-" for silence)

    QTest::newRow("all boxes checked") << "" << QStringList{"warning1", "warning2", "wave"};
    QTest::newRow("no 30 second warning")
        << "chkControlPoint30Second" << QStringList{"-", "warning2", "wave"};
    QTest::newRow("no 15 second warning")
        << "chkControlPoint15Second" << QStringList{"warning1", "-", "wave"};
    QTest::newRow("no wave signal") << "chkControlPointNoisy" << QStringList{"warning1", "warning2", "-"};
}

void tst_controlpoint::sounds()
{
    QFETCH(QString, unchecked);
    QFETCH(QStringList, heard);

    if (!unchecked.isEmpty())
        window->get()->findChild<QCheckBox *>(unchecked)->setChecked(false);
    const MainWindowTestAccess &a = window->a();
    const QList<QPair<QString, QSoundEffect *>> sounds{
        {"warning1", &a.warning1Sound()}, {"warning2", &a.warning2Sound()}, {"wave", &a.waveSound()}};
    // A missing server fails the test. Without an answering one the ticks still run and the wave
    // count is checked, but silence and sounds are not.
    const soundServer sound = soundServerHere();
    QVERIFY2(sound != soundServer::missing, soundServerMissing().constData());
    const bool server = sound == soundServer::answers;
    if (server) {
        // Sound effects load in the background, so each must be ready before a tick asks for it.
        for (const auto &sound : sounds)
            QTRY_COMPARE(sound.second->status(), QSoundEffect::Ready);
    }

    window->ui()->btnControlPoint->click();
    window->a().controlPointTimer()->stop();

    // Which sounds start on the ticks that reach each second, and on the ticks around them.
    QStringList started;
    // The neighbours 149, 151 and 181 show that a sound belongs to its own second and is not
    // repeated on the next tick.
    for (int second : {149, 150, 151, 165, 180, 181}) {
        // Silence is restored before each step, so whatever plays afterwards was started by the
        // ticks of this step.
        for (const auto &sound : sounds)
            sound.second->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!a.warning1Sound().isPlaying() && !a.warning2Sound().isPlaying() &&
                                     !a.waveSound().isPlaying(),
                                 1000);
        tickTo(second);
        QString playing = "-";
        for (const auto &sound : sounds)
            if (sound.second->isPlaying())
                playing = sound.first;
        // Only the three signal seconds are collected, in the order of the "heard" column.
        if (second == 150 || second == 165 || second == 180)
            started << playing;
        else if (server)
            QCOMPARE(playing, QString("-"));
    }
    // The wave number rises with or without its signal.
    QCOMPARE(a.controlPointWave(), 2);

    // The skip comes after the wave check so that this part counts on machines without sound too.
    if (!server)
        QSKIP("needs the sound server");
    QCOMPARE(started, heard);
}

QTEST_MAIN(tst_controlpoint)
#include "tst_controlpoint.moc"
