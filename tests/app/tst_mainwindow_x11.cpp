// The main window and its overlays on the X server, with real input: overlays stored as
// click-through let clicks through from the first start, and the context menus' status tips
// show in the main window's status bar.

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

#include "mainwindowaccess.h"
#include "testsupport.h"
#include "xtestsupport.h"

namespace {
const QRect catcherGeometry(700, 300, 900, 500);
const QRect mapGeometry(760, 360, 300, 200);
const QRect combatGeometry(1160, 360, 380, 260);

QByteArray placement(QRect r, const char *clickThrough)
{
    return QString("%1,%2,%3,%4,1,1,%5")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(clickThrough)
        .toUtf8();
}
} // namespace

class tst_mainwindow_x11 : public QObject
{
    Q_OBJECT

private slots:
    void init() { folder.reset(new workingFolder); }
    void cleanup() { folder.reset(); }

    void storedClickThroughAtStart_data();
    void storedClickThroughAtStart();
    void contextMenuStatusTips_data();
    void contextMenuStatusTips();
    void placesKeptOverRuns_data();
    void placesKeptOverRuns();

private:
    std::unique_ptr<workingFolder> folder;
};

void tst_mainwindow_x11::storedClickThroughAtStart_data()
{
    QTest::addColumn<QByteArray>("onTop");
    QTest::newRow("start on top") << QByteArray("1");
    QTest::newRow("start on bottom") << QByteArray("0");
}

void tst_mainwindow_x11::storedClickThroughAtStart()
{
    XTEST_REQUIRE_X11();
    QFETCH(QByteArray, onTop);

    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    QVERIFY(catcher.spendFirstClick(catcherGeometry.bottomRight() - QPoint(30, 30)));

    folder->copyIcons();
    folder->writeSettings("STARTALWAYSONTOP=[" + onTop + "]\nMAINWINDOWSETTINGS=[10,10,600,307,1,1]\n" +
                          "MAPWINDOWSETTINGS=[" + placement(mapGeometry, "1") + "]\n" +
                          "COMBATWINDOWSETTINGS=[" + placement(combatGeometry, "1") + "]\n");
    startedWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    for (hudWindow *overlay :
         {static_cast<hudWindow *>(w.a().map()), static_cast<hudWindow *>(w.a().combat())}) {
        QVERIFY(overlay->isClickThrough());
        // The overlay is mapped and covers the catcher at its centre.
        const QPoint centre = overlay->mapToGlobal(overlay->rect().center());
        const QRect around(centre - QPoint(20, 20), QSize(40, 40));
        QTRY_VERIFY_WITH_TIMEOUT(overlay->windowHandle()->isExposed() &&
                                     xtest::countNear(xtest::grab(around), QColor(40, 120, 200)) < 100,
                                 5000);
        xtest::settle(300);

        catcher.reset();
        xtest::popupCloser closer;
        xtest::click(centre, 1);
        xtest::click(centre, 3);
        xtest::settle(600);
        QCOMPARE(QString("below %1 left %2 right, %3 menus")
                     .arg(catcher.left)
                     .arg(catcher.right)
                     .arg(closer.closed),
                 QString("below 1 left 1 right, 0 menus"));
    }
}

void tst_mainwindow_x11::contextMenuStatusTips_data()
{
    QTest::addColumn<bool>("onOverlay");
    QTest::addColumn<QString>("tip");
    QTest::newRow("overlay, frameless") << true << "Turn off Frameless";
    QTest::newRow("main window, framed") << false << "Turn on Frameless";
}

void tst_mainwindow_x11::contextMenuStatusTips()
{
    XTEST_REQUIRE_X11();
    QFETCH(bool, onOverlay);
    QFETCH(QString, tip);

    folder->copyIcons();
    folder->writeSettings("MAINWINDOWSETTINGS=[10,10,600,307,1,1]\nMAPWINDOWSETTINGS=[" +
                          placement(mapGeometry, "0") + "]\n");
    startedWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QWidget *target = onOverlay ? static_cast<QWidget *>(w.a().map()) : static_cast<QWidget *>(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(target->windowHandle()->isExposed(), 5000);
    xtest::settle(300);
    QStatusBar *bar = w.ui()->statusBar;
    const QImage emptyBar = xtest::grab(bar);
    const int actionsBefore = target->findChildren<QAction *>().size();

    // The menu runs its own event loop: it is read and closed from inside it.
    QString onEntry, afterLeaving;
    QImage barOnEntry;
    answerer reader(answerer::popup, [&](QWidget *open) {
        auto *menu = qobject_cast<QMenu *>(open);
        if (!menu) {
            open->close();
            return;
        }
        xtest::settle(200);
        const QPoint entry = menu->mapToGlobal(menu->actionGeometry(menu->actions().first()).center());
        // As a hand does: onto the entry in small steps, which the menu follows.
        for (int step = 4; step >= 0; --step)
            xtest::moveMouse(entry + QPoint(step * 6, step * 2));
        xtest::settle(400);
        onEntry = bar->currentMessage();
        barOnEntry = xtest::grab(bar);
        // Off the menu, to the side: no entry is highlighted any more.
        xtest::moveMouse(menu->mapToGlobal(QPoint(menu->width() + 60, menu->height() / 2)));
        xtest::settle(300);
        afterLeaving = bar->currentMessage();
        menu->close();
    });
    const QPoint at = onOverlay ? target->mapToGlobal(target->rect().center())
                                : target->mapToGlobal(QPoint(target->width() / 2, target->height() - 60));
    xtest::click(at, 3);
    QTRY_COMPARE(reader.answered, 1);
    xtest::settle(300);

    QCOMPARE(onEntry, tip);
    QCOMPARE(afterLeaving, QString());
    // The tip is drawn: the bar then differs from the empty bar it is again now.
    QVERIFY(barOnEntry != emptyBar);
    QCOMPARE(xtest::grab(bar), emptyBar);
    QCOMPARE(target->findChildren<QAction *>().size(), actionsBefore);
}

void tst_mainwindow_x11::placesKeptOverRuns_data()
{
    QTest::addColumn<bool>("framelessToggled");
    QTest::addColumn<QByteArray>("onTop");
    QTest::addColumn<QString>("mainStored");
    QTest::addColumn<QString>("mainSaved"); // a pattern
    const QString main("40,40,600,400,1,1");
    const QString same = QRegularExpression::escape(main);
    QTest::newRow("started and closed") << false << QByteArray("0") << main << same;
    QTest::newRow("started on top and closed") << false << QByteArray("1") << main << same;
    QTest::newRow("View > Frameless off and on before closing") << true << QByteArray("1") << main << same;
    // The layout grows the window to its minimum size once it is created, after the place was set.
    const QString small("40,40,200,100,1,1"), grown("40,40,\\d+,\\d+,1,1");
    QTest::newRow("stored below its minimum size") << false << QByteArray("0") << small << grown;
    QTest::newRow("stored below its minimum size, on top") << false << QByteArray("1") << small << grown;
}

// Start and close, three times: every window comes back where it was, framed or frameless, on
// top or not, whatever frame the window manager puts around it.
void tst_mainwindow_x11::placesKeptOverRuns()
{
    XTEST_REQUIRE_X11();
    QFETCH(bool, framelessToggled);
    QFETCH(QByteArray, onTop);
    QFETCH(QString, mainStored);
    QFETCH(QString, mainSaved);

    folder->copyIcons();
    // All within the screen at a display scale of 2 too, where a manager would push them onto it.
    const QList<QPair<QString, QString>> stored{{"MAINWINDOWSETTINGS", mainStored},
                                                {"MAPWINDOWSETTINGS", "620,40,320,220,1,1,0"},
                                                {"CLOCKWINDOWSETTINGS", "300,400,260,120,1,1,0"},
                                                {"COMBATWINDOWSETTINGS", "600,270,340,260,1,1,1"}};
    QByteArray settings("STARTALWAYSONTOP=[" + onTop + "]\n");
    for (const auto &entry : stored)
        settings += (entry.first + "=[" + entry.second + "]\n").toUtf8();
    folder->writeSettings(settings);

    for (int run = 0; run < 3; ++run) {
        {
            startedWindow w;
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            for (hudWindow *overlay : w.a().fiveOverlays())
                if (overlay->isVisible())
                    QVERIFY(xtest::waitFor([&] { return overlay->windowHandle()->isExposed(); }));
            // Past the overlays' own looks at the server after a mapping.
            xtest::settle(1200);
            if (framelessToggled) {
                for (int turn = 0; turn < 2; ++turn) {
                    w.ui()->actionFrameless->trigger();
                    xtest::settle(1200);
                }
            }
            w->close();
        }
        for (const auto &entry : stored) {
            const QString saved = storedSetting(entry.first);
            if (entry.first != "MAINWINDOWSETTINGS") {
                QCOMPARE(QString("run %1: %2").arg(run).arg(saved),
                         QString("run %1: %2").arg(run).arg(entry.second));
                continue;
            }
            QVERIFY2(QRegularExpression("^" + mainSaved + "$").match(saved).hasMatch(),
                     qPrintable(QString("run %1: %2").arg(run).arg(saved)));
        }
    }
}

QTEST_MAIN(tst_mainwindow_x11)
#include "tst_mainwindow_x11.moc"
