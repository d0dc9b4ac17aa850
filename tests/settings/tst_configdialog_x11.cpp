// The settings dialog as the X server shows it, at the platform's own font and at the large fonts
// of a "style.css": every text of the form reads whole and no control is squeezed below its
// smallest size. A grab is kept for a person to look at.

#include "settings/configdialog.h"
#include "settings/settingsstore.h"
#include "settingshelpers.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QScopeGuard>

class tst_configdialog_x11 : public QObject
{
    Q_OBJECT

private slots:
    void textsReadWhole_data();
    void textsReadWhole();
};

void tst_configdialog_x11::textsReadWhole_data()
{
    QTest::addColumn<QString>("sheet"); // the application's, as read from "style.css"
    QTest::newRow("platform font") << QString();
    QTest::newRow("style.css 14 pt") << QString("* { font-size: 14pt; }");
    QTest::newRow("style.css 16 pt") << QString("* { font-size: 16pt; }");
}

void tst_configdialog_x11::textsReadWhole()
{
    XTEST_REQUIRE_X11();
    QFETCH(QString, sheet);
    qApp->setStyleSheet(sheet);
    const auto plainSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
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
    xtest::keepShot(xtest::grab(&dialog),
                    QString("settings-dialog-%1").arg(QString(QTest::currentDataTag()).replace(' ', '-')));

    const QStringList cut = textsCutShort(&dialog);
    QVERIFY2(cut.isEmpty(), qPrintable("cut short: " + cut.join(", ")));
    // At a fractional display scale the server can hold the window a pixel below the size Qt
    // asked for, which no layout can give back; a control may fall short by that much only.
    const QSize shortBy =
        (dialog.minimumSize() - dialog.size()).expandedTo(QSize(0, 0)).boundedTo(QSize(1, 1));
    const QStringList squeezed = squeezedControls(&dialog, shortBy);
    QVERIFY2(squeezed.isEmpty(), qPrintable("squeezed: " + squeezed.join(", ")));
    // It fits on the screen, or a control past its edge could not be reached.
    const QSize screen = dialog.screen()->availableGeometry().size();
    const QSize frame = dialog.frameGeometry().size();
    QVERIFY2(frame.width() <= screen.width() && frame.height() <= screen.height(), "larger than the screen");
}

QTEST_MAIN(tst_configdialog_x11)
#include "tst_configdialog_x11.moc"
