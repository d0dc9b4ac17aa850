// The settings dialog as the X server shows it, at the platform's own font: every text of the
// form reads whole. A grab is kept for a person to look at.

#include "settings/configdialog.h"
#include "settings/settingsstore.h"
#include "settingshelpers.h"
#include "testsupport.h"
#include "xtestsupport.h"

class tst_configdialog_x11 : public QObject
{
    Q_OBJECT

private slots:
    void textsReadWhole();
};

void tst_configdialog_x11::textsReadWhole()
{
    XTEST_REQUIRE_X11();
    workingFolder folder;
    folder.write("game/ChatLogs/SotAChatLog_Hero_2016-02-03.txt", "");
    settingsStore settings;
    settings.APPDATAPATH = folder.filePath("game") + "/";
    settings.CHARACTERNAME = "Hero";

    ConfigDialog dialog(&settings);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Compositing managers fade a new window in.
    xtest::settle(1000);
    xtest::keepShot(xtest::grab(&dialog), "settings-dialog");

    const QStringList cut = textsCutShort(&dialog);
    QVERIFY2(cut.isEmpty(), qPrintable("cut short: " + cut.join(", ")));
}

QTEST_MAIN(tst_configdialog_x11)
#include "tst_configdialog_x11.moc"
