// The main window and its overlays on the X server, with real input: overlays stored as
// click-through let clicks through from the first start, the context menus' status tips show in
// the main window's status bar, and the overlays follow a minimise of the main window but not a
// switch of virtual desktop.

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

#include <memory>
#include <vector>

#include "mainwindowaccess.h"
#include "testsupport.h"
#include "xtestsupport.h"

namespace {
const QRect catcherGeometry(700, 300, 900, 500);
const QRect mapGeometry(760, 360, 300, 200);
const QRect combatGeometry(1160, 360, 380, 260);

// The main window and four overlays, one of them hidden, each in a place of its own, all within
// the screen at a display scale of 1.5 too.
const QByteArray storedMain("81,100,600,400,1,1");
const QByteArray storedOverlays("MAPWINDOWSETTINGS=[720,100,300,200,1,1,0]\n"
                                "STATSWINDOWSETTINGS=[1000,100,260,180,1,1,0]\n"
                                "CLOCKWINDOWSETTINGS=[720,500,260,120,1,1,1]\n"
                                "COMBATWINDOWSETTINGS=[1000,330,260,200,1,0,0]\n");

// Counts the hides and shows the program asks of a window, not the ones Qt reports for a state
// the window manager gave it.
class visibilityCounter : public QObject
{
public:
    explicit visibilityCounter(QWidget *window) { window->installEventFilter(this); }
    int hides = 0;
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!event->spontaneous() && event->type() == QEvent::Hide)
            ++hides;
        else if (!event->spontaneous() && event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// What the program and the X server hold of a window: whether it is shown, which native window
// stands for it, and where.
struct windowState
{
    bool visible;
    WId id;
    QString place;
};

QString serverState(WId id, const char *property)
{
    return xtest::xprop({"-id", QString::number(id), property});
}

// xwininfo's map state: a window of a desktop not shown, or under a frame taken away, is not
// viewable.
bool viewable(WId id)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).contains("Map State: IsViewable");
}

// Whether a window shows on a desktop: compositing managers leave the windows of a desktop not
// shown mapped and only stop drawing them.
bool showsOn(WId id, long desktop)
{
    const long on = xtest::desktopOf(id);
    return viewable(id) && (on == desktop || on == 0xFFFFFFFFL);
}

// What the server holds of a window, for a failure's message.
QString described(WId id)
{
    return QString("%1: viewable %2, desktop %3, %4, %5")
        .arg(id)
        .arg(viewable(id))
        .arg(xtest::desktopOf(id))
        .arg(serverState(id, "WM_STATE").simplified(), serverState(id, "_NET_WM_STATE"));
}

// Starts the main window over the stored places and waits until the window manager has mapped
// every window shown and the windows' own looks at the server after a mapping have passed.
bool startAndSettle(startedWindow &w)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return false;
    for (hudWindow *overlay : w.a().fiveOverlays())
        if (overlay->isVisible() && !xtest::waitFor([&] { return overlay->windowHandle()->isExposed(); }))
            return false;
    xtest::settle(1200);
    return true;
}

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
    void storedOverlaysShownAtStart_data();
    void storedOverlaysShownAtStart();
    void overlaysFollowARealMinimise_data();
    void overlaysFollowARealMinimise();
    void framelessOffAndOn_data();
    void framelessOffAndOn();
    void framelessAfterClosedByItsFrame();
    // Last: xfwm4 puts a window of the same class where the one sent away was.
    void overlaysKeptOverDesktopSwitches_data();
    void overlaysKeptOverDesktopSwitches();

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
    // Under mutter the screen can go on showing what lay beneath the main window for a while after
    // Qt has it exposed: the empty bar is taken once the screen shows it.
    QTRY_VERIFY_WITH_TIMEOUT(xtest::countNear(xtest::grab(bar), bar->palette().color(QPalette::Window)) >
                                 bar->width() * bar->height() / 2,
                             5000);
    xtest::settle(200);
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

void tst_mainwindow_x11::overlaysKeptOverDesktopSwitches_data()
{
    QTest::addColumn<QByteArray>("onTop");
    QTest::addColumn<bool>("mapSentAway");
    QTest::newRow("on bottom") << QByteArray("0") << false;
    QTest::newRow("on top") << QByteArray("1") << false;
    QTest::newRow("map overlay sent to desktop 2") << QByteArray("0") << true;
}

// Managers unmap the windows of a desktop that is not shown, and some mark them iconic, which Qt
// reports as a minimise: the overlays are left to the manager, neither hidden nor shown by the
// program, and come back as they were, where they were, unflagged; one the user sent to another
// desktop stays there.
void tst_mainwindow_x11::overlaysKeptOverDesktopSwitches()
{
    XTEST_REQUIRE_X11();
    QFETCH(QByteArray, onTop);
    QFETCH(bool, mapSentAway);
    // These keep a group's tool windows on one desktop: one sent away alone is brought back or
    // takes the others along, which the overlays' tool windows ask for.
    const QByteArray manager = qgetenv("TARNWICK_WM");
    if (mapSentAway && (manager == "xfwm4" || manager == "kwin"))
        QSKIP("this window manager keeps a program's tool windows together");

    folder->copyIcons();
    folder->writeSettings("STARTALWAYSONTOP=[" + onTop + "]\nMAINWINDOWSETTINGS=[" + storedMain + "]\n" +
                          storedOverlays);
    {
        startedWindow w;
        QVERIFY(startAndSettle(w));
        const QList<hudWindow *> overlays = w.a().fiveOverlays();
        const WId mapId = xtest::nativeId(w.a().map());
        if (mapSentAway) {
            xtest::wmctrl({"-i", "-r", QString::number(mapId), "-t", "1"});
            QVERIFY(xtest::waitFor([&] { return xtest::desktopOf(mapId) == 1; }));
            xtest::settle(1200);
        }
        std::vector<std::unique_ptr<visibilityCounter>> counters;
        QList<windowState> before;
        for (hudWindow *overlay : overlays) {
            counters.emplace_back(new visibilityCounter(overlay));
            before.append({overlay->isVisible(), xtest::nativeId(overlay), overlay->windowSettings()});
        }
        const WId mainId = xtest::nativeId(w.get());
        const QPoint mainPlace = w->pos();
        QList<bool> flagged;
        for (const windowState &state : before)
            flagged.append(serverState(state.id, "_NET_WM_STATE").contains("DEMANDS_ATTENTION"));

        for (int round = 0; round < 2; ++round) {
            xtest::wmctrl({"-s", "1"});
            xtest::settle(1500);
            // Shown there only with the main window, or where the user sent it.
            const bool mainThere = showsOn(mainId, 1);
            for (int i = 0; i < overlays.size(); ++i) {
                if (!before[i].visible)
                    continue;
                const bool sentHere = mapSentAway && before[i].id == mapId;
                // xfwm4 shows no tool window of a group on a desktop where the group has no
                // other window: the one sent here is only required to stay here.
                const bool shows = sentHere ? xtest::desktopOf(mapId) == 1 : showsOn(before[i].id, 1);
                QVERIFY2(shows == (sentHere || mainThere),
                         qPrintable(QString("round %1, %2 %3 be shown: %4")
                                        .arg(round)
                                        .arg(overlays[i]->metaObject()->className())
                                        .arg(sentHere || mainThere ? "should" : "should not")
                                        .arg(described(before[i].id))));
            }
            xtest::wmctrl({"-s", "0"});
            QVERIFY(xtest::waitFor([&] { return w->windowHandle()->isExposed(); }));
            xtest::settle(1500);
        }

        QVERIFY(!w->isMinimized());
        QCOMPARE(w->pos(), mainPlace);
        for (int i = 0; i < overlays.size(); ++i) {
            hudWindow *overlay = overlays[i];
            const QString name = overlay->metaObject()->className();
            QCOMPARE(name + ": " + QString::number(counters[i]->hides) + " hides " +
                         QString::number(counters[i]->shows) + " shows",
                     name + ": 0 hides 0 shows");
            QCOMPARE(overlay->isVisible(), before[i].visible);
            QCOMPARE(xtest::nativeId(overlay), before[i].id);
            QCOMPARE(name + ": " + overlay->windowSettings(), name + ": " + before[i].place);
            if (!before[i].visible)
                continue;
            // The switches raise no flag; metacity can set one at start-up, which is not theirs.
            QVERIFY2(flagged[i] || !serverState(before[i].id, "_NET_WM_STATE").contains("DEMANDS_ATTENTION"),
                     qPrintable(QString("%1 flagged by the switches").arg(name)));
            if (mapSentAway && before[i].id == mapId) {
                QCOMPARE(xtest::desktopOf(mapId), 1L);
                QVERIFY(!showsOn(mapId, 0));
            } else {
                QVERIFY2(serverState(before[i].id, "WM_STATE").contains("Normal"), qPrintable(name));
                QVERIFY2(showsOn(before[i].id, 0), qPrintable(name));
            }
        }
        w->close();
    }
    QCOMPARE(storedSetting("MAINWINDOWSETTINGS"), QString(storedMain));
}

void tst_mainwindow_x11::overlaysFollowARealMinimise_data()
{
    QTest::addColumn<QByteArray>("onTop");
    QTest::newRow("on bottom") << QByteArray("0");
    QTest::newRow("on top") << QByteArray("1");
}

// Minimised for real, by the window manager on the desktop shown, the main window hides the
// shown overlays; restored, it brings back those, and every window stands where it stood.
void tst_mainwindow_x11::overlaysFollowARealMinimise()
{
    XTEST_REQUIRE_X11();
    QFETCH(QByteArray, onTop);

    folder->copyIcons();
    folder->writeSettings("STARTALWAYSONTOP=[" + onTop + "]\nMAINWINDOWSETTINGS=[" + storedMain + "]\n" +
                          storedOverlays);
    QString mainAfter;
    {
        startedWindow w;
        QVERIFY(startAndSettle(w));
        const QList<hudWindow *> overlays = w.a().fiveOverlays();
        std::vector<std::unique_ptr<visibilityCounter>> counters;
        QList<windowState> before;
        for (hudWindow *overlay : overlays) {
            counters.emplace_back(new visibilityCounter(overlay));
            before.append({overlay->isVisible(), xtest::nativeId(overlay), overlay->windowSettings()});
        }
        const WId mainId = xtest::nativeId(w.get());
        const QPoint mainPlace = w->pos();
        const QPoint mainOnServer = xtest::serverOrigin(mainId);

        for (int round = 0; round < 2; ++round) {
            xtest::xdotool({"windowminimize", "--sync", QString::number(mainId)});
            QVERIFY(xtest::waitFor([&] {
                for (hudWindow *overlay : overlays)
                    if (overlay->isVisible())
                        return false;
                return true;
            }));
            xtest::settle(600);
            for (int i = 0; i < overlays.size(); ++i)
                QCOMPARE(counters[i]->hides, before[i].visible ? round + 1 : 0);

            xtest::wmctrl({"-i", "-a", QString::number(mainId)});
            QVERIFY(xtest::waitFor([&] { return w->windowHandle()->isExposed() && !w->isMinimized(); }));
            // Past a manager's restore animation and the windows' own looks after a mapping.
            xtest::settle(1500);
            for (int i = 0; i < overlays.size(); ++i) {
                const QString name = overlays[i]->metaObject()->className();
                QCOMPARE(overlays[i]->isVisible(), before[i].visible);
                QCOMPARE(name + ": " + overlays[i]->windowSettings(), name + ": " + before[i].place);
                if (before[i].visible)
                    QVERIFY2(showsOn(xtest::nativeId(overlays[i]), 0),
                             qPrintable(name + " " + described(xtest::nativeId(overlays[i]))));
            }
            QCOMPARE(w->pos(), mainPlace);
            QCOMPARE(xtest::serverOrigin(mainId), mainOnServer);
        }
        w->close();
    }
    QCOMPARE(storedSetting("MAINWINDOWSETTINGS"), QString(storedMain));
}

void tst_mainwindow_x11::framelessOffAndOn_data()
{
    QTest::addColumn<int>("turns");
    QTest::newRow("View > Frameless on and off: framed") << 2;
    QTest::newRow("View > Frameless on, off and on: frameless") << 3;
}

// View > Frameless frames and unframes every overlay at once. Started on top, the map overlay
// stays on top, framed or not; framed or frameless, twenty quick hides and shows by its button
// leave it where it stood, and that is the place it saves.
void tst_mainwindow_x11::framelessOffAndOn()
{
    XTEST_REQUIRE_X11();
    QFETCH(int, turns);

    folder->copyIcons();
    folder->writeSettings("STARTALWAYSONTOP=[1]\nMAINWINDOWSETTINGS=[" + storedMain + "]\n" + storedOverlays);
    startedWindow w;
    QVERIFY(startAndSettle(w));
    hudMap *map = w.a().map();
    const QString place = map->windowSettings().section(',', 0, 1);
    for (int turn = 0; turn < turns; ++turn) {
        w.ui()->actionFrameless->trigger();
        xtest::settle(1200);
    }
    QCOMPARE(map->isFrameless(), turns % 2 == 1);
    const WId id = xtest::nativeId(map);
    QVERIFY2(serverState(id, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"), qPrintable(described(id)));
    const QString framedPlace = map->windowSettings().section(',', 0, 1);
    if (map->isFrameless())
        QCOMPARE(framedPlace, place);

    // An ordinary window opened over it and given the focus stays beneath it.
    const QColor coverColour(40, 200, 90);
    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, coverColour);
    cover.setPalette(palette);
    cover.setGeometry(QRect(map->geometry().topLeft() - QPoint(40, 40), QSize(400, 300)));
    QVERIFY(xtest::showAndWait(&cover));
    cover.raise();
    cover.activateWindow();
    xtest::settle(400);
    const QPoint centre = map->mapToGlobal(map->rect().center());
    QVERIFY2(xtest::countNear(xtest::grab(QRect(centre - QPoint(20, 20), QSize(40, 40))), coverColour) < 100,
             qPrintable(described(id)));
    cover.hide();
    xtest::settle(300);

    const QPoint button = w.ui()->btnMapWindow->mapToGlobal(w.ui()->btnMapWindow->rect().center());
    for (int click = 0; click < 20; ++click)
        xtest::click(button);
    QVERIFY(map->isVisible());
    QVERIFY(xtest::waitFor([&] { return map->windowHandle()->isExposed(); }));
    xtest::settle(1500);
    QCOMPARE(map->windowSettings().section(',', 0, 1), framedPlace);
    const QPoint onServer = map->isFrameless() ? xtest::serverOrigin(xtest::nativeId(map))
                                               : xtest::serverFrameOrigin(xtest::nativeId(map));
    QCOMPARE(onServer, xtest::toDevice(map->pos()));
}

// An overlay framed by View > Frameless, closed with its frame's close button and shown again by
// its button stands where it stood when it is made frameless again, and saves that place.
void tst_mainwindow_x11::framelessAfterClosedByItsFrame()
{
    XTEST_REQUIRE_X11();
    folder->copyIcons();
    folder->writeSettings("MAINWINDOWSETTINGS=[" + storedMain + "]\n" + storedOverlays);
    startedWindow w;
    QVERIFY(startAndSettle(w));
    hudMap *map = w.a().map();
    const QString place = map->windowSettings().section(',', 0, 1);
    for (int turn = 0; turn < 2; ++turn) {
        w.ui()->actionFrameless->trigger();
        xtest::settle(1200);
    }
    QVERIFY(!map->isFrameless());
    xtest::wmctrl({"-i", "-c", QString::number(xtest::nativeId(map))});
    QVERIFY(xtest::waitFor([&] { return !map->isVisible(); }));
    xtest::settle(300);
    // The button still reads shown: its first click unchecks it, the second shows the overlay.
    const QPoint button = w.ui()->btnMapWindow->mapToGlobal(w.ui()->btnMapWindow->rect().center());
    QVERIFY(w.ui()->btnMapWindow->isChecked());
    xtest::click(button);
    xtest::settle(300);
    xtest::click(button);
    QVERIFY(xtest::waitFor([&] { return map->isVisible() && map->windowHandle()->isExposed(); }));
    xtest::settle(1200);
    w.ui()->actionFrameless->trigger();
    xtest::settle(1500);
    QVERIFY(map->isFrameless());
    // At a display scale Qt's pixels cannot name every pixel of the server's: a frame put back
    // through the server's pixels can stand one of Qt's off.
    const QStringList saved = map->windowSettings().split(',');
    const QPoint off = QPoint(saved[0].toInt(), saved[1].toInt()) -
                       QPoint(place.section(',', 0, 0).toInt(), place.section(',', 1, 1).toInt());
    const int slack = qFuzzyCompare(xtest::deviceRatio(), qRound(xtest::deviceRatio())) ? 0 : 1;
    QVERIFY2(qAbs(off.x()) <= slack && qAbs(off.y()) <= slack,
             qPrintable(saved.mid(0, 2).join(',') + " for " + place));
    QVERIFY((xtest::serverOrigin(xtest::nativeId(map)) - xtest::toDevice(map->pos())).manhattanLength() <=
            slack * 2);
}

void tst_mainwindow_x11::storedOverlaysShownAtStart_data()
{
    QTest::addColumn<QByteArray>("onTop");
    QTest::newRow("start on top") << QByteArray("1");
    QTest::newRow("start on bottom") << QByteArray("0");
}

// Five overlays stored shown, two of them click-through: after start the server shows all five
// where they were stored, none held minimised, and the main window at its own stored place; at
// close every place is stored as it was. The overlays show before the main window does, while
// none of the program's windows is active yet.
void tst_mainwindow_x11::storedOverlaysShownAtStart()
{
    XTEST_REQUIRE_X11();
    QFETCH(QByteArray, onTop);

    folder->copyIcons();
    // Within the screen at a display scale of 1.5 too.
    const QList<QPair<QString, QString>> stored{
        {"MAINWINDOWSETTINGS", "30,30,560,340,1,1"},      {"MAPWINDOWSETTINGS", "620,30,300,200,1,1,0"},
        {"EXPWINDOWSETTINGS", "620,260,380,150,1,1,1"},   {"STATSWINDOWSETTINGS", "30,400,280,200,1,1,0"},
        {"CLOCKWINDOWSETTINGS", "340,400,260,130,1,1,0"}, {"COMBATWINDOWSETTINGS", "940,400,320,260,1,1,1"}};
    QByteArray settings("STARTALWAYSONTOP=[" + onTop + "]\n");
    for (const auto &entry : stored)
        settings += (entry.first + "=[" + entry.second + "]\n").toUtf8();
    folder->writeSettings(settings);

    auto storedCorner = [&](int index) {
        const QStringList fields = stored[index].second.split(',');
        return xtest::toDevice(QPoint(fields[0].toInt(), fields[1].toInt()));
    };
    {
        startedWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QList<hudWindow *> overlays = w.a().fiveOverlays();
        auto allShown = [&] {
            for (hudWindow *overlay : overlays)
                if (!xtest::serverViewable(xtest::nativeId(overlay)))
                    return false;
            return true;
        };
        QVERIFY(xtest::waitFor(allShown, 8000));
        // Past the manager's second thoughts about the program's tool windows and the overlays'
        // own looks at the server.
        xtest::settle(2000);
        for (int i = 0; i < overlays.size(); ++i) {
            const WId id = xtest::nativeId(overlays[i]);
            const QString state = xtest::xprop({"-id", QString::number(id), "WM_STATE", "_NET_WM_STATE"});
            QVERIFY2(xtest::serverViewable(id) && !state.contains("Iconic") && !state.contains("HIDDEN"),
                     qPrintable(stored[i + 1].first + ": " + state));
            QCOMPARE(xtest::serverOrigin(id), storedCorner(i + 1));
        }
        QCOMPARE(xtest::serverFrameOrigin(xtest::nativeId(w.get())), storedCorner(0));
        w->close();
    }
    for (const auto &entry : stored)
        QCOMPARE(entry.first + "=" + storedSetting(entry.first).section(',', 0, 1),
                 entry.first + "=" + entry.second.section(',', 0, 1));
}

QTEST_MAIN(tst_mainwindow_x11)
#include "tst_mainwindow_x11.moc"
