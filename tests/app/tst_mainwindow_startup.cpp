// Building the main window on a working folder: title, followed files, the lines gathered at
// start, the start-up options, any settings file, and what closing writes.

#include <QApplication>
#include <QDialog>
#include <QtTest>

#include "common/timesource.h"
#include "mainwindowaccess.h"
#include "testsupport.h"

namespace {

// Exact titles are compared as well as the end of the title, so the gap of 48 spaces before the
// version is built once here. A change to the gap in the window title must be made here too.
const QString blanks(48, ' ');

// Writes the settings with the game folder inside the working folder, plus extra lines.
void writeGameSettings(const workingFolder &folder, const QString &character, const QByteArray &extra = {})
{
    folder.writeSettings("CHARACTERNAME=[" + character.toUtf8() + "]\nAPPDATAPATH=[" +
                         folder.filePath("game/").toUtf8() + "]\n" + extra);
}

// The day is written as yyyy-MM-dd, the form the expected log names use. An empty character leaves
// two underscores side by side, as in SotAChatLog__2016-02-03.txt.
void writeDayLog(const workingFolder &folder, const QString &character, const QString &day,
                 const QByteArray &content)
{
    folder.write("game/ChatLogs/SotAChatLog_" + character + "_" + day + ".txt", content);
}

} // namespace

// Qt Test runs the private slots through the meta-object and calls each one once per row of the
// _data slot of the same name. The tests write their files into a fresh working folder before they
// create startedWindow, because start-up reads them.
class tst_mainwindow_startup : public QObject
{
    Q_OBJECT

private slots:
    // Pins the program's clock to noon on 3 February 2016 before every row, which makes 2016-02-03
    // the "today" of all file names and dates below.
    void init() { timeSource::setNow(QDateTime(QDate(2016, 2, 3), QTime(12, 0))); }
    void cleanup() { timeSource::setNow(QDateTime()); }

    void titleAndFollowedFiles_data();
    void titleAndFollowedFiles();
    void gatheredLines_data();
    void gatheredLines();
    void stayOnTopAtStart_data();
    void stayOnTopAtStart();
    void startsOnAnySettings_data();
    void startsOnAnySettings();
    void closeWritesSettings();
    void longMainWindowSettings_data();
    void longMainWindowSettings();
    void closeKeepsRefusedOverlaySettings();
};

void tst_mainwindow_startup::titleAndFollowedFiles_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("logName");

    QTest::newRow("today's log") << "Bob" << true << "Tarnwick - Bob" + blanks + "0.5.1"
                                 << "ChatLogs/SotAChatLog_Bob_2016-02-03.txt";
    // The log's path is expected even when the file is missing; only the title and the closed file
    // tell the difference.
    QTest::newRow("no log today") << "Bob" << false << "Tarnwick - Bob LOG FILE NOT FOUND" + blanks + "0.5.1"
                                  << "ChatLogs/SotAChatLog_Bob_2016-02-03.txt";
    // With an empty name the log is still found under its double underscore, so the title carries
    // no warning, just the space after the dash followed by the blanks.
    QTest::newRow("no character") << "" << true << "Tarnwick - " + blanks + "0.5.1"
                                  << "ChatLogs/SotAChatLog__2016-02-03.txt";
}

void tst_mainwindow_startup::titleAndFollowedFiles()
{
    QFETCH(QString, character);
    QFETCH(bool, logExists);
    QFETCH(QString, title);
    QFETCH(QString, logName);

    workingFolder folder;
    writeGameSettings(folder, character);
    folder.write("game/CurrentPlayerData.xml", "<xml/>");
    if (logExists)
        writeDayLog(folder, character, "2016-02-03", "[2/3/2016 11:00:00 AM] hello\n");
    // A log of the day before must not be taken for today's.
    writeDayLog(folder, character, "2016-02-02", "old\n");

    startedWindow w;
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w.a().logFile()->fileName(), folder.filePath("game/") + logName);
    QCOMPARE(w.a().logFile()->isOpen(), logExists);
    QCOMPARE(w.a().playerDataPath(), folder.filePath("game/") + "CurrentPlayerData.xml");
    QVERIFY(w->isVisible());
}

void tst_mainwindow_startup::gatheredLines_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("expected");

    const QStringList first{"[2/1/2016 10:00:00 AM] first day", "x"};
    const QStringList second{"[2/2/2016 10:00:00 AM] second day"};
    const QStringList today{"[2/3/2016 10:00:00 AM] today", "ab"};

    // The end day itself is left out: from 02-01 to 02-03 the logs of the 1st and 2nd are
    // gathered, not that of the 3rd.
    QTest::newRow("up to the end day") << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-01]\n"
                                                     "PRASEPASTDAYEND=[2016-02-03]\n")
                                       << first + second;
    // There are no logs for 01-30 and 01-31; the walk goes on past them to 02-01 and stops before
    // 02-02.
    QTest::newRow("missing day skipped") << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-01-30]\n"
                                                       "PRASEPASTDAYEND=[2016-02-02]\n")
                                         << first;
    // As the end is excluded, equal dates span no day at all, although a log for 02-02 exists.
    QTest::newRow("equal dates") << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-02]\n"
                                               "PRASEPASTDAYEND=[2016-02-02]\n")
                                 << QStringList();
    QTest::newRow("begin after end") << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-03]\n"
                                                   "PRASEPASTDAYEND=[2016-02-01]\n")
                                     << QStringList();
    // The date is a real one but not in yyyy-MM-dd form, so nothing is gathered, rather than the
    // range starting at some default.
    QTest::newRow("invalid begin") << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2/1/2016]\n"
                                                 "PRASEPASTDAYEND=[2016-02-03]\n")
                                   << QStringList();
    QTest::newRow("invalid end") << QByteArray("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-01]\n"
                                               "PRASEPASTDAYEND=[]\n")
                                 << QStringList();
    QTest::newRow("past days off") << QByteArray(
                                          "PARSEPASTDAYBEGIN=[2016-02-01]\nPRASEPASTDAYEND=[2016-02-03]\n")
                                   << QStringList();
    QTest::newRow("today only") << QByteArray("PARSECURRENTDAY=[1]\n") << today;
    // PARSECURRENTDAY stands first in the settings, yet the past days come first in the result.
    // Since the end day is excluded, today's log is not gathered twice.
    QTest::newRow("past days, then today")
        << QByteArray("PARSECURRENTDAY=[1]\nPARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-02-01]\n"
                      "PRASEPASTDAYEND=[2016-02-03]\n")
        << first + second + today;
}

// Lines are gathered whole, short ones included, and wait for the first tick unclassified.
void tst_mainwindow_startup::gatheredLines()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, expected);

    workingFolder folder;
    writeGameSettings(folder, "Bob", settings);
    // All three logs exist for every row, so the settings alone decide what is gathered. This one
    // mixes line endings: the expected text has no carriage return, and the one-letter line must
    // survive.
    writeDayLog(folder, "Bob", "2016-02-01", "[2/1/2016 10:00:00 AM] first day\r\nx\n");
    writeDayLog(folder, "Bob", "2016-02-02", "[2/2/2016 10:00:00 AM] second day\n");
    writeDayLog(folder, "Bob", "2016-02-03", "[2/3/2016 10:00:00 AM] today\nab\n");

    startedWindow w;
    QCOMPARE(w.a().pendingLines(), expected);
    QCOMPARE(w.ui()->listLog->count(), 0);
    QCOMPARE(w.ui()->listDebug->count(), 0);
}

void tst_mainwindow_startup::stayOnTopAtStart_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("onTop");

    QTest::newRow("on") << QByteArray("STARTALWAYSONTOP=[1]\n") << true;
    QTest::newRow("off") << QByteArray() << false;
}

void tst_mainwindow_startup::stayOnTopAtStart()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, onTop);

    workingFolder folder;
    writeGameSettings(folder, "Bob", settings);
    startedWindow w;

    QCOMPARE(w.ui()->actionStay_On_Top->isChecked(), onTop);
    QCOMPARE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    // Off does not mean a plain window: without the option the window is expected to carry the
    // stay-on-bottom hint, so exactly one of the two hints is set.
    QCOMPARE(w->windowFlags().testFlag(Qt::WindowStaysOnBottomHint), !onTop);
    for (hudWindow *overlay : w.a().fiveOverlays()) {
        QCOMPARE(overlay->isOnTop(), onTop);
        QCOMPARE(overlay->windowFlags().testFlag(Qt::WindowStaysOnBottomHint), !onTop);
    }
    QVERIFY(w->isVisible());
}

void tst_mainwindow_startup::startsOnAnySettings_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("dialog");

    QTest::newRow("no file") << false << QByteArray() << true;
    QTest::newRow("empty file") << true << QByteArray() << true;
    // The length is passed because the content starts with a zero byte; without it QByteArray
    // would stop there and the row would repeat the empty file.
    QTest::newRow("binary garbage") << true << QByteArray("\x00\xff\xfe=[\x01]\n]]]=[[", 14) << true;
    QTest::newRow("other version") << true << QByteArray("VERSION=[0.4.9]\n") << true;
    // The version matches here, so no dialog is expected: damaged window strings alone must not
    // open it.
    QTest::newRow("broken window strings") << true
                                           << QByteArray("VERSION=[0.5.1]\nMAINWINDOWSETTINGS=[a,b,c,d,e,f]\n"
                                                         "MAPWINDOWSETTINGS=[-50,-50,-300,-200,0,1,1]\n"
                                                         "EXPWINDOWSETTINGS=[0,0,300,200,7,1,0]\n"
                                                         "STATSWINDOWSETTINGS=[,,,,,,]\n"
                                                         "CLOCKWINDOWSETTINGS=[90000,-90000,100,100,1,1,0]\n"
                                                         "COMBATWINDOWSETTINGS=[1,2,3]\n")
                                           << false;
    // 2147483647 is the largest 32-bit int, so adding even 1 to such a width or height would
    // overflow.
    QTest::newRow("overlay of huge size")
        << true << QByteArray("VERSION=[0.5.1]\nEXPWINDOWSETTINGS=[0,0,2147483647,2147483647,1,1,0]\n")
        << false;
    QTest::newRow("main window off every screen, huge")
        << true << QByteArray("VERSION=[0.5.1]\nMAINWINDOWSETTINGS=[-99999,99999,2147483647,-5,1e30,1]\n")
        << false;
    QTest::newRow("main window of no size, transparent")
        << true << QByteArray("VERSION=[0.5.1]\nMAINWINDOWSETTINGS=[0,0,0,0,0,1,extra]\n") << false;
}

// A settings file of any content never stops the window from coming up; the settings dialog
// opens where the version is not this program's.
void tst_mainwindow_startup::startsOnAnySettings()
{
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, content);
    QFETCH(bool, dialog);

    workingFolder folder;
    if (writeFile)
        folder.write("settings.cfg", content);

    // Declared before the timer, whose lambda holds a reference to it, so it outlives the timer.
    int dialogs = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&dialogs] {
        // A modal dialog during start-up runs its own event loop and would hold up the constructor
        // for good. The timer ticks inside that loop and rejects the dialog; with no modal widget
        // open the cast gives null and the tick does nothing.
        if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++dialogs;
            open->reject();
        }
    });
    // Has to run before the window is built. It repeats, so dialogs opened one after another are
    // each answered; the count is therefore only compared with zero.
    answer.start(20);

    startedWindow w;
    answer.stop();
    QCOMPARE(dialogs > 0, dialog);
    QVERIFY(w->isVisible());
    QVERIFY(w->windowTitle().startsWith("Tarnwick - "));
    QVERIFY(w->windowTitle().endsWith(blanks + "0.5.1"));
    for (QSlider *slider : w->findChildren<QSlider *>()) {
        QVERIFY(slider->value() >= 20);
        QVERIFY(slider->value() <= 100);
    }
}

void tst_mainwindow_startup::closeWritesSettings()
{
    workingFolder folder;
    writeGameSettings(folder, "Bob");
    startedWindow w;

    w->move(30, 40);
    w->resize(700, 420);
    w.ui()->btnMapWindow->click();
    w.ui()->btnDeco->click();
    // Confirms that the clicks took effect, as the checks after closing would otherwise prove
    // little.
    QVERIFY(w.a().map()->isVisible());
    QVERIFY(w.a().deco()->isVisible());

    QVERIFY(w->close());

    QCOMPARE(storedSetting("VERSION"), QString("0.5.1"));
    QCOMPARE(storedSetting("CHARACTERNAME"), QString("Bob"));
    QCOMPARE(storedSetting("MAINWINDOWSETTINGS"), QString("30,40,700,420,1,1"));
    // The sixth field, the visible one, is stored as 1 although closing hides the map overlay: the
    // state saved is that from before the hide. The deco window stays shown.
    QVERIFY(storedSetting("MAPWINDOWSETTINGS").endsWith(",1,0"));
    QVERIFY(!w.a().map()->isVisible());
    QVERIFY(w.a().deco()->isVisible());
}

void tst_mainwindow_startup::longMainWindowSettings_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<bool>("applied");

    // The visible field, which the main window does not apply, padded out to the length given.
    const QByteArray fields = "100,50,640,480,1,1";
    // The fields take 18 characters, so this padding brings the string to exactly
    // maxSettingsLength, and the next row goes one over. The same fields are spelled out again in
    // longMainWindowSettings; both must change together.
    QTest::newRow("at the limit: applied") << hudWindow::maxSettingsLength - fields.size() << true;
    QTest::newRow("one past: refused") << hudWindow::maxSettingsLength - fields.size() + 1 << false;
}

// A string longer than any window writes is refused before the pattern, as the overlays' are.
void tst_mainwindow_startup::longMainWindowSettings()
{
    QFETCH(int, padding);

    workingFolder folder;
    // The padding digits lengthen the last field to 111...1, which leaves position and size as
    // they were.
    writeGameSettings(folder, "Bob",
                      "MAINWINDOWSETTINGS=[100,50,640,480,1,1" + QByteArray(padding, '1') + "]\n");
    startedWindow w;
    // The size stands for whether the string was applied, which works only while the window's size
    // without it is not 640 by 480.
    QTEST(w->size() == QSize(640, 480), "applied");
}

// An overlay string refused for its length goes back into the file as it was read, as long as
// the overlay stays where the refusal left it; one the user then shows is stored at its place.
void tst_mainwindow_startup::closeKeepsRefusedOverlaySettings()
{
    workingFolder folder;
    // Appending maxSettingsLength zeros exceeds the limit whatever its value, and the last field
    // still amounts to 0.
    const QByteArray refused = "40,40,200,80,1,1,0" + QByteArray(hudWindow::maxSettingsLength, '0');
    writeGameSettings(folder, "Bob",
                      "CLOCKWINDOWSETTINGS=[" + refused + "]\nMAPWINDOWSETTINGS=[" + refused + "]\n");
    startedWindow w;
    // The string asks for a visible overlay, so a hidden clock shows that it was refused.
    QVERIFY(!w.a().clock()->isVisible());
    w.ui()->btnMapWindow->click();
    // Read while the overlay is still shown, because closing hides it and the saved string must
    // hold the visible state.
    const QString mapPlace = w.a().map()->windowSettings();
    QVERIFY(w->close());

    QCOMPARE(storedSetting("CLOCKWINDOWSETTINGS"), QString(refused));
    QCOMPARE(storedSetting("MAPWINDOWSETTINGS"), mapPlace);
}

// The class has Q_OBJECT inside a .cpp file, so its generated moc code is included after it;
// without that the test would not link.
QTEST_MAIN(tst_mainwindow_startup)
#include "tst_mainwindow_startup.moc"
