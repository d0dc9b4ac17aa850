// An overlay on the X server, clicked for real after sequences of flag changes: a click-through
// overlay lets both buttons through to the window below it, any other takes them itself. It
// keeps its desktop, place and stacking whatever the window manager and the display scale.

#include "hud/hudwindow.h"
#include "platform/windowkeeper.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

enum Step {
    ClickThroughOn,
    ClickThroughOff,
    OnTop,
    OnBottom,
    Framed,
    Frameless,
    StoredClickThrough, // a settings string whose seventh field is "1"
    StoredClickThroughHidden,
    StoredNormal,
    Hide,
    Show
};

const QRect overlayGeometry(760, 420, 320, 200);
const QRect catcherGeometry(600, 300, 640, 440);
const QColor overlayColour(220, 60, 40);
// The soonest a player clicks on what just appeared on screen.
constexpr int reactionMs = 150;

// Counts what reaches the overlay itself; it is painted in a colour of its own, so a grab tells
// whether it lies above the catcher.
class overlayProbe : public hudWindow
{
public:
    overlayProbe()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, overlayColour);
        setPalette(p);
        move(overlayGeometry.topLeft());
        resize(overlayGeometry.size());
    }

    int presses = 0;
    int menus = 0;
    int hides = 0;

protected:
    void hideEvent(QHideEvent *event) override
    {
        if (!event->spontaneous())
            ++hides;
        hudWindow::hideEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        hudWindow::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menus;
        hudWindow::contextMenuEvent(event);
    }
};

QString stored(const char *visible, const char *clickThrough)
{
    return QString("%1,%2,%3,%4,1,%5,%6")
        .arg(overlayGeometry.x())
        .arg(overlayGeometry.y())
        .arg(overlayGeometry.width())
        .arg(overlayGeometry.height())
        .arg(visible, clickThrough);
}

void apply(overlayProbe &overlay, Step step)
{
    switch (step) {
    case ClickThroughOn:
        overlay.setClickThrough(true);
        break;
    case ClickThroughOff:
        overlay.setClickThrough(false);
        break;
    case OnTop:
        overlay.setOnTop(true);
        break;
    case OnBottom:
        overlay.setOnTop(false);
        break;
    case Framed:
        overlay.setFrameless(false);
        break;
    case Frameless:
        overlay.setFrameless(true);
        break;
    case StoredClickThrough:
        overlay.applyWindowSettings(stored("1", "1"));
        break;
    case StoredClickThroughHidden:
        overlay.applyWindowSettings(stored("0", "1"));
        break;
    case StoredNormal:
        overlay.applyWindowSettings(stored("1", "0"));
        break;
    case Hide:
        overlay.hide();
        break;
    case Show:
        overlay.show();
        break;
    }
}

void applyAll(overlayProbe &overlay, const QList<Step> &steps)
{
    for (Step step : steps) {
        apply(overlay, step);
        xtest::settle();
    }
}

// The screen shows the overlay around its centre.
bool overlayShows(const overlayProbe &overlay)
{
    const QPoint centre = overlay.mapToGlobal(overlay.rect().center());
    const QImage seen = xtest::grab(QRect(centre - QPoint(20, 20), QSize(40, 40)));
    return xtest::countNear(seen, overlayColour) > 1500;
}

bool hasState(const QWidget &window, const char *state)
{
    return xtest::xprop({"-id", QString::number(xtest::nativeId(&window)), "_NET_WM_STATE"}).contains(state);
}

// Where the widget believes its client area stands, in the server's pixels.
bool agreesWithServer(const QWidget &window)
{
    const QPoint server = xtest::serverOrigin(xtest::nativeId(&window));
    const QPoint own = xtest::toDevice(window.mapToGlobal(QPoint(0, 0)));
    return (server - own).manhattanLength() <= 2;
}

// Real clicks at the overlay's centre, and where they went.
// Where the two presses went: the window below, or the overlay and its context menu (opened as
// often as menus were closed).
QString clickOutcome(overlayProbe &overlay, xtest::clickCatcher &catcher)
{
    catcher.reset();
    overlay.presses = 0;
    overlay.menus = 0;
    const QPoint centre = overlay.mapToGlobal(overlay.rect().center());
    xtest::popupCloser closer;
    xtest::click(centre, 1);
    xtest::click(centre, 3);
    xtest::settle(600);
    return QString("below %1 left %2 right, overlay %3 presses %4 menus%5")
        .arg(catcher.left)
        .arg(catcher.right)
        .arg(overlay.presses)
        .arg(closer.closed)
        .arg(overlay.menus == closer.closed ? "" : ", not all closed");
}

// A desktop's virtual root, as some desktops put one between the root and the frames: a window of
// another client over the whole screen, listed in the root's _NET_VIRTUAL_ROOTS for as long as
// it lives. The window manager leaves it alone.
class virtualRoot
{
public:
    virtualRoot()
    {
        connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        window = xcb_generate_id(connection);
        const uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        list = atom("_NET_VIRTUAL_ROOTS");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_map_window(connection, window);
        xcb_flush(connection);
    }
    ~virtualRoot()
    {
        xcb_delete_property(connection, root, list);
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }

    // Moves a client window, unmapped, into the virtual root at the same place on the screen.
    void adopt(WId client)
    {
        xcb_reparent_window(connection, xcb_window_t(client), window, 0, 0);
        xcb_flush(connection);
    }
    xcb_window_t parentOf(WId client)
    {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(client)), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        free(tree);
        return parent;
    }
    // Whether a click anywhere on it can reach it: its input shape is not empty.
    bool takesInput()
    {
        xcb_shape_get_rectangles_reply_t *shape = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
        const bool takes = shape && shape->rectangles_len > 0;
        free(shape);
        return takes;
    }

    xcb_window_t root = 0;
    xcb_window_t window = 0;

private:
    xcb_atom_t atom(const char *name) { return xtest::atomNamed(connection, name); }

    xcb_connection_t *connection = nullptr;
    xcb_atom_t list = XCB_ATOM_NONE;
};

// A normal window of another program: one made over a connection of its own, which the program
// does not count among its windows.
class otherProgramWindow
{
public:
    otherProgramWindow()
    {
        connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const char name[] = "another program";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof(name) - 1, name);
        xcb_map_window(connection, window);
        xcb_flush(connection);
    }
    ~otherProgramWindow()
    {
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }

    xcb_connection_t *connection = nullptr;
    xcb_window_t window = 0;
};

// The other program lies under where the overlay shows, as the game lies under every overlay,
// and has the focus.
bool isActive(const otherProgramWindow &other)
{
    return xtest::xprop({"-root", "_NET_ACTIVE_WINDOW"})
        .contains(QString::number(other.window, 16).prepend("0x"));
}

bool activeUnderOverlay(const otherProgramWindow &other)
{
    if (!xtest::waitFor([&] { return xtest::serverViewable(other.window); }))
        return false;
    const QRect under = QRect(xtest::toDevice(overlayGeometry.topLeft() - QPoint(60, 60)),
                              xtest::toDevice(overlayGeometry.bottomRight() + QPoint(60, 60)));
    const uint32_t place[] = {uint32_t(under.x()), uint32_t(under.y()), uint32_t(under.width()),
                              uint32_t(under.height())};
    xcb_configure_window(other.connection, other.window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    xcb_flush(other.connection);
    xtest::wmctrl({"-i", "-a", QString::number(other.window)});
    xtest::settle(500);
    return xtest::waitFor([&] { return isActive(other); });
}

// Reads a window's states every few milliseconds on a connection and a thread of its own, so it
// sees them while the GUI thread serves nothing: how long the attention mark stood at a stretch.
class attentionPoll
{
public:
    explicit attentionPoll(WId window)
        : window(xcb_window_t(window)), connection(xcb_connect(nullptr, nullptr)),
          states(xtest::atomNamed(connection, "_NET_WM_STATE")),
          mark(xtest::atomNamed(connection, "_NET_WM_STATE_DEMANDS_ATTENTION")), poller([this] { run(); })
    {
    }
    ~attentionPoll()
    {
        stop();
        xcb_disconnect(connection);
    }
    void stop()
    {
        halt = true;
        if (poller.joinable())
            poller.join();
    }

    int looks = 0;
    int marked = 0;
    qint64 longestMs = 0;

private:
    void run()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 since = -1;
        while (!halt) {
            auto *reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, states, XCB_ATOM_ATOM, 0, 64), nullptr);
            const auto *atoms =
                reply ? static_cast<const xcb_atom_t *>(xcb_get_property_value(reply)) : nullptr;
            const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
            const bool on = std::find(atoms, atoms + count, mark) != atoms + count;
            free(reply);
            ++looks;
            if (!on) {
                since = -1;
            } else {
                ++marked;
                if (since < 0)
                    since = clock.elapsed();
                longestMs = qMax(longestMs, clock.elapsed() - since);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    const xcb_window_t window;
    xcb_connection_t *const connection;
    const xcb_atom_t states, mark;
    std::atomic<bool> halt{false};
    std::thread poller;
};

const QString wentThrough("below 1 left 1 right, overlay 0 presses 0 menus");
const QString taken("below 0 left 0 right, overlay 2 presses 1 menus");

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class testHudWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void init() { folder.reset(new workingFolder); }
    void cleanup() { folder.reset(); }

    void clicksAfterFlagChanges_data();
    void clicksAfterFlagChanges();
    void shownAfterChangesInARow_data();
    void shownAfterChangesInARow();
    void placeAgreesWithServer_data();
    void placeAgreesWithServer();
    void keepsItsStateOverDesktopSwitches_data();
    void keepsItsStateOverDesktopSwitches();
    void staysOnTheDesktopItWasMovedTo_data();
    void staysOnTheDesktopItWasMovedTo();
    void placeKeptThroughChanges_data();
    void placeKeptThroughChanges();
    void clicksThroughAsSoonAsFramed_data();
    void clicksThroughAsSoonAsFramed();
    void lostStackingAskedForAgain_data();
    void lostStackingAskedForAgain();
    void windowLetGoByTheManager_data();
    void windowLetGoByTheManager();
    void virtualRootKeepsItsInput();
    void shownAgainWhereItStood_data();
    void shownAgainWhereItStood();
    void switchedInPlace_data();
    void switchedInPlace();
    void oneNativeWindowForLife_data();
    void oneNativeWindowForLife();
    void floatsOverAnotherProgram();
    void attentionGoneWhileBusy();

private:
    std::unique_ptr<workingFolder> folder;
};

void testHudWindowX11::clicksAfterFlagChanges_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("through");

    QTest::newRow("click-through") << QList<Step>{ClickThroughOn} << true;
    QTest::newRow("click-through, on top") << QList<Step>{ClickThroughOn, OnTop} << true;
    QTest::newRow("click-through, on bottom") << QList<Step>{ClickThroughOn, OnBottom} << true;
    QTest::newRow("click-through, on top, on bottom") << QList<Step>{ClickThroughOn, OnTop, OnBottom} << true;
    QTest::newRow("on top, click-through") << QList<Step>{OnTop, ClickThroughOn} << true;
    QTest::newRow("click-through, framed") << QList<Step>{ClickThroughOn, Framed} << true;
    QTest::newRow("click-through, on top, framed, frameless, on bottom")
        << QList<Step>{ClickThroughOn, OnTop, Framed, Frameless, OnBottom} << true;
    QTest::newRow("framed, on top, click-through, frameless")
        << QList<Step>{Framed, OnTop, ClickThroughOn, Frameless} << true;
    QTest::newRow("click-through, hidden, on top, shown")
        << QList<Step>{ClickThroughOn, Hide, OnTop, Show} << true;
    QTest::newRow("hidden, on bottom, click-through, shown")
        << QList<Step>{Hide, OnBottom, ClickThroughOn, Show} << true;
    QTest::newRow("stored click-through, on top") << QList<Step>{StoredClickThrough, OnTop} << true;
    QTest::newRow("on bottom, stored click-through, on top")
        << QList<Step>{OnBottom, StoredClickThrough, OnTop} << true;
    QTest::newRow("stored click-through while hidden, on bottom, shown")
        << QList<Step>{StoredClickThroughHidden, OnBottom, Show} << true;

    // Switched off again, the overlay takes the clicks and opens its menu.
    QTest::newRow("on top") << QList<Step>{OnTop} << false;
    QTest::newRow("click-through, on top, off")
        << QList<Step>{ClickThroughOn, OnTop, ClickThroughOff} << false;
    QTest::newRow("click-through, on bottom, off")
        << QList<Step>{ClickThroughOn, OnBottom, ClickThroughOff} << false;
    QTest::newRow("stored click-through, on bottom, stored off")
        << QList<Step>{StoredClickThrough, OnBottom, StoredNormal} << false;
}

void testHudWindowX11::clicksAfterFlagChanges()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);
    QFETCH(bool, through);

    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    QVERIFY(catcher.spendFirstClick(catcherGeometry.topLeft() + QPoint(30, 30)));

    overlayProbe overlay;
    QVERIFY(xtest::showAndWait(&overlay));
    applyAll(overlay, steps);
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.isClickThrough(), through);
    // The overlay is what the screen shows at its centre, above the catcher.
    // How soon it shows is checked by shownAfterChangesInARow; here the clicks need it shown.
    xtest::waitFor([&] { return overlayShows(overlay); });
    QVERIFY(overlayShows(overlay));
    xtest::settle(300);

    QCOMPARE(clickOutcome(overlay, catcher), through ? wentThrough : taken);
}

void testHudWindowX11::shownAfterChangesInARow_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("shownBefore");

    // Each setter hides and shows the window; start-up runs several of them before the window
    // manager has mapped the window once.
    QTest::newRow("click-through") << QList<Step>{ClickThroughOn} << true;
    QTest::newRow("framed, stored hidden, click-through off, shown")
        << QList<Step>{Framed, StoredClickThroughHidden, ClickThroughOff, Show} << true;
    QTest::newRow("as at start-up: stored, off, on, on top")
        << QList<Step>{StoredClickThrough, ClickThroughOff, ClickThroughOn, OnTop} << true;
    QTest::newRow("as at start-up: stored, off, on, on bottom")
        << QList<Step>{StoredClickThrough, ClickThroughOff, ClickThroughOn, OnBottom} << true;
    QTest::newRow("off, on bottom, frameless, stored, framed, stored off")
        << QList<Step>{ClickThroughOff, OnBottom, Frameless, StoredClickThrough, Framed, StoredNormal}
        << true;
    // The main window's order for an overlay stored as shown and click-through: its string, then
    // its box checked (which flips click-through off), then click-through set on again.
    QTest::newRow("as at start-up, from hidden: stored, off, on")
        << QList<Step>{StoredClickThrough, ClickThroughOff, ClickThroughOn} << false;
}

void testHudWindowX11::shownAfterChangesInARow()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);
    QFETCH(bool, shownBefore);

    // The loss depends on how the window manager's work interleaves with ours: try it often.
    for (int round = 0; round < 20; ++round) {
        overlayProbe overlay;
        if (shownBefore)
            overlay.show();
        for (Step step : steps)
            apply(overlay, step);
        QVERIFY(overlay.isVisible());
        QVERIFY2(xtest::waitFor([&] { return overlayShows(overlay); }, 5000),
                 qPrintable(QString("round %1").arg(round)));
    }
}

void testHudWindowX11::placeAgreesWithServer_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("shown") << QList<Step>{};
    QTest::newRow("framed, on top, click-through, frameless")
        << QList<Step>{Framed, OnTop, ClickThroughOn, Frameless};
    QTest::newRow("framed") << QList<Step>{Framed};
}

// Where the overlay believes it stands is where the screen has it: its menus open at its buttons
// and its place is saved as it is. Qt at times reads the place while the window manager is still
// framing the window, so each sequence is tried often.
void testHudWindowX11::placeAgreesWithServer()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);

    for (int round = 0; round < 20; ++round) {
        overlayProbe overlay;
        // A place of its own each round, as a restored overlay has.
        overlay.move(overlayGeometry.topLeft() + QPoint(13 * round, 7 * round));
        QVERIFY(xtest::showAndWait(&overlay));
        for (Step step : steps) {
            apply(overlay, step);
            xtest::settle();
        }
        QVERIFY(xtest::waitFor([&] { return overlay.windowHandle()->isExposed(); }));
        xtest::settle(300);
        QVERIFY2(agreesWithServer(overlay), qPrintable(QString("round %1").arg(round)));
    }
}

void testHudWindowX11::keepsItsStateOverDesktopSwitches_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("through");
    QTest::addColumn<int>("stacking"); // 1 on top, -1 on bottom, 0 neither

    QTest::newRow("frameless") << QList<Step>{} << false << 0;
    QTest::newRow("framed") << QList<Step>{Framed} << false << 0;
    QTest::newRow("click-through") << QList<Step>{ClickThroughOn} << true << 0;
    QTest::newRow("on top") << QList<Step>{OnTop} << false << 1;
    QTest::newRow("on top, click-through") << QList<Step>{OnTop, ClickThroughOn} << true << 1;
    QTest::newRow("on bottom, framed, click-through")
        << QList<Step>{OnBottom, Framed, ClickThroughOn} << true << -1;
    // As View > Frameless does when it is turned off.
    QTest::newRow("on top, framed") << QList<Step>{OnTop, Framed} << false << 1;
    QTest::newRow("on top, framed, frameless") << QList<Step>{OnTop, Framed, Frameless} << false << 1;
}

// The window manager unmaps the windows of a desktop that is not shown; the overlay is neither
// pulled along nor hidden and shown, and comes back at its place, on top, and as click-through.
void testHudWindowX11::keepsItsStateOverDesktopSwitches()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);
    QFETCH(bool, through);
    QFETCH(int, stacking);

    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    QVERIFY(catcher.spendFirstClick(catcherGeometry.topLeft() + QPoint(30, 30)));

    overlayProbe overlay;
    QVERIFY(xtest::showAndWait(&overlay));
    applyAll(overlay, steps);
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    // Past the overlay's own looks at the server after a mapping.
    xtest::settle(1200);
    const int hides = overlay.hides;
    const QString placed = overlay.windowSettings();
    const WId id = xtest::nativeId(&overlay);
    const long desktop = xtest::desktopOf(id);

    for (int round = 0; round < 3; ++round) {
        xtest::wmctrl({"-s", "1"});
        xtest::settle(1200);
        QCOMPARE(xtest::desktopOf(id), desktop);
        xtest::wmctrl({"-s", "0"});
        QVERIFY(xtest::waitFor([&] { return overlay.windowHandle()->isExposed(); }));
        xtest::settle(300);
    }
    xtest::settle(900);
    QCOMPARE(overlay.hides, hides);
    QCOMPARE(xtest::nativeId(&overlay), id);
    QCOMPARE(overlay.windowSettings(), placed);
    QVERIFY(agreesWithServer(overlay));
    QVERIFY(overlayShows(overlay));
    QCOMPARE(hasState(overlay, "_NET_WM_STATE_ABOVE"), stacking == 1);
    QCOMPARE(hasState(overlay, "_NET_WM_STATE_BELOW"), stacking == -1);
    QCOMPARE(clickOutcome(overlay, catcher), through ? wentThrough : taken);

    if (stacking == 1) {
        // A normal window opened over it and given the focus stays beneath it.
        QWidget cover;
        cover.setGeometry(QRect(overlay.geometry().topLeft() - QPoint(40, 40), QSize(400, 300)));
        QVERIFY(xtest::showAndWait(&cover));
        cover.raise();
        cover.activateWindow();
        xtest::settle(400);
        QVERIFY(overlayShows(overlay));
    }
}

void testHudWindowX11::staysOnTheDesktopItWasMovedTo_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("frameless") << QList<Step>{};
    QTest::newRow("click-through, on top") << QList<Step>{ClickThroughOn, OnTop};
    QTest::newRow("framed, on bottom") << QList<Step>{Framed, OnBottom};
}

// An overlay the user sends to another desktop through the window manager stays there.
void testHudWindowX11::staysOnTheDesktopItWasMovedTo()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);

    overlayProbe overlay;
    QVERIFY(xtest::showAndWait(&overlay));
    applyAll(overlay, steps);
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    xtest::settle(1200);
    const int hides = overlay.hides;
    const WId id = xtest::nativeId(&overlay);

    xtest::wmctrl({"-i", "-r", QString::number(id), "-t", "1"});
    xtest::settle(1500);
    QCOMPARE(xtest::desktopOf(id), 1L);
    QVERIFY(!overlayShows(overlay));
    QCOMPARE(overlay.hides, hides);

    // It is there on that desktop, and stays there when the user comes back.
    xtest::wmctrl({"-s", "1"});
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    xtest::wmctrl({"-s", "0"});
    xtest::settle(1500);
    QCOMPARE(xtest::desktopOf(id), 1L);
    QVERIFY(!overlayShows(overlay));
    QCOMPARE(overlay.hides, hides);
}

void testHudWindowX11::placeKeptThroughChanges_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("shown by its button") << QList<Step>{Hide, Show};
    QTest::newRow("hidden and shown twice") << QList<Step>{Hide, Show, Hide, Show};
    QTest::newRow("framed, frameless") << QList<Step>{Framed, Frameless};
    QTest::newRow("click-through, off") << QList<Step>{ClickThroughOn, ClickThroughOff};
    QTest::newRow("on top, framed, frameless, on bottom") << QList<Step>{OnTop, Framed, Frameless, OnBottom};
    QTest::newRow("framed") << QList<Step>{Framed};
    // The frame of a window that stays on top comes and goes through a replaced native window.
    QTest::newRow("on top, framed, frameless") << QList<Step>{OnTop, Framed, Frameless};
    QTest::newRow("on top, framed, on bottom, frameless") << QList<Step>{OnTop, Framed, OnBottom, Frameless};
    QTest::newRow("on top, framed, frameless, framed, frameless")
        << QList<Step>{OnTop, Framed, Frameless, Framed, Frameless};
}

// A stored place is where the overlay stands and what it saves again, at any display scale:
// after a show by its button, after frame and click-through changes.
void testHudWindowX11::placeKeptThroughChanges()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);

    overlayProbe overlay;
    overlay.applyWindowSettings(stored("0", "0"));
    overlay.show();
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    xtest::settle(900);
    const QString place = QString("%1,%2").arg(overlayGeometry.x()).arg(overlayGeometry.y());
    QCOMPARE(overlay.windowSettings().section(',', 0, 1), place);
    QCOMPARE(xtest::serverOrigin(xtest::nativeId(&overlay)), xtest::toDevice(overlayGeometry.topLeft()));

    for (Step step : steps) {
        apply(overlay, step);
        QVERIFY(xtest::waitFor([&] { return overlay.windowHandle()->isExposed(); }));
        // Past the overlay's own looks at the server after a mapping.
        xtest::settle(900);
        QVERIFY(agreesWithServer(overlay));
        if (overlay.isFrameless()) {
            QCOMPARE(overlay.windowSettings().section(',', 0, 1), place);
            // Qt can hold a frame that is gone and count the place through it: the server says
            // where the window stands.
            QCOMPARE(xtest::serverOrigin(xtest::nativeId(&overlay)),
                     xtest::toDevice(overlayGeometry.topLeft()));
        }
    }
    // Framed, the saved place is the frame's corner where the server has it.
    if (!overlay.isFrameless()) {
        const QPoint frame = xtest::serverFrameOrigin(xtest::nativeId(&overlay));
        QCOMPARE(xtest::toDevice(overlay.pos()), frame);
    }
}

void testHudWindowX11::clicksThroughAsSoonAsFramed_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("click-through") << QList<Step>{ClickThroughOn};
    QTest::newRow("click-through, on top") << QList<Step>{ClickThroughOn, OnTop};
}

// A click-through overlay lets a click through from the moment the window manager has put its
// frame on, not only once the overlay has looked at the server again.
void testHudWindowX11::clicksThroughAsSoonAsFramed()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);

    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    QVERIFY(catcher.spendFirstClick(catcherGeometry.topLeft() + QPoint(30, 30)));

    overlayProbe overlay;
    QVERIFY(xtest::showAndWait(&overlay));
    applyAll(overlay, steps);
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    xtest::settle(1200);

    // As a user would: the pointer already over the overlay, a click as soon as a player could
    // react to the frame showing. Metacity gives the frame its input shape anew a few tens of
    // milliseconds after mapping it, which the keeper can only answer; sooner than that a click
    // can still meet the frame, later it must not.
    const QPoint centre = overlay.mapToGlobal(overlay.rect().center());
    xtest::moveMouse(centre);
    catcher.reset();
    overlay.setFrameless(false);
    QElapsedTimer framing;
    framing.start();
    while (!xtest::framedOnServer(xtest::nativeId(&overlay)) && framing.elapsed() < 5000)
        QTest::qWait(2);
    QTest::qWait(reactionMs);
    xtest::xdotool({"click", "1"});
    xtest::settle(300);
    QCOMPARE(QString("below %1, overlay %2").arg(catcher.left).arg(overlay.presses),
             QString("below 1, overlay 0"));
    QCOMPARE(clickOutcome(overlay, catcher), wentThrough);
}

// A click-through overlay inside a desktop's virtual root leaves that root taking clicks: it is
// nobody's frame, and the desktop on it must stay usable.
void testHudWindowX11::virtualRootKeepsItsInput()
{
    XTEST_REQUIRE_X11();
    virtualRoot desktop;
    QVERIFY(desktop.takesInput());

    overlayProbe overlay;
    overlay.applyWindowSettings(stored("1", "1"));
    QVERIFY(xtest::waitFor([&] { return overlay.windowHandle()->isExposed(); }));
    xtest::settle(900);
    // Hidden, the window manager lets it go; shown again inside the virtual root, with no frame.
    overlay.hide();
    QVERIFY(xtest::waitFor([&] { return desktop.parentOf(xtest::nativeId(&overlay)) == desktop.root; }));
    xtest::settle(300);
    desktop.adopt(xtest::nativeId(&overlay));
    QVERIFY(xtest::waitFor([&] { return desktop.parentOf(xtest::nativeId(&overlay)) == desktop.window; }));
    overlay.show();
    QVERIFY(xtest::waitFor([&] { return overlay.windowHandle()->isExposed(); }));
    // Past the overlay's own looks at the server after a mapping.
    xtest::settle(900);
    QVERIFY(overlay.isClickThrough());
    QVERIFY(desktop.takesInput());
}

void testHudWindowX11::lostStackingAskedForAgain_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::newRow("on top") << true;
    QTest::newRow("on bottom") << false;
}

// A manager that drops the stay-on-top or stay-on-bottom state just after a mapping is asked for it
// again, and the overlay keeps its native window through that and through a hide and show after
// it: what is set on that window (the decoration grid's shape, the frames' input) stays on the one
// the screen shows.
void testHudWindowX11::lostStackingAskedForAgain()
{
    XTEST_REQUIRE_X11();
    QFETCH(bool, onTop);
    const char *state = onTop ? "_NET_WM_STATE_ABOVE" : "_NET_WM_STATE_BELOW";

    overlayProbe overlay;
    overlay.setOnTop(onTop);
    QVERIFY(xtest::showAndWait(&overlay));
    const WId id = xtest::nativeId(&overlay);
    QCOMPARE(overlay.winId(), id);
    // As the manager drops it, before the overlay's second look at the server.
    xtest::wmctrl({"-i", "-r", QString::number(id), "-b", onTop ? "remove,above" : "remove,below"});
    xtest::settle(1200);
    QVERIFY2(hasState(overlay, state), state);

    overlay.hide();
    xtest::settle();
    QVERIFY(xtest::showAndWait(&overlay));
    xtest::settle(1200);
    QCOMPARE(overlay.winId(), xtest::nativeId(&overlay));
    QCOMPARE(xtest::nativeId(&overlay), id);
    QVERIFY2(hasState(overlay, state), state);
}

// What the manager does with a window it let go of.
enum { FramedAnew, LeftNormal, WithdrawnIconic };

void testHudWindowX11::windowLetGoByTheManager_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("programHides");
    // As fluxbox on a loaded machine takes a hide and a show of the program's late: it frames the
    // window anew from a state it has removed itself, or leaves it unframed in NormalState.
    QTest::newRow("framed anew without its stacking state") << int(FramedAnew) << 0;
    QTest::newRow("left unmapped in NormalState") << int(LeftNormal) << 1;
    // As icewm, given hides and shows in a row, makes a window iconic and then withdraws it: Qt
    // goes on taking it as minimised.
    QTest::newRow("withdrawn after an iconic state") << int(WithdrawnIconic) << 1;
}

// A shown overlay the manager lets go of and takes on again without a show of the program's gets
// back the stay-on-top state the new frame lacks; one it leaves unmapped and unframed with a
// NormalState, or withdraws after Qt read it iconic, is mapped again by the program, once.
void testHudWindowX11::windowLetGoByTheManager()
{
    XTEST_REQUIRE_X11();
    QFETCH(int, after);
    QFETCH(int, programHides);
    overlayProbe overlay;
    overlay.setOnTop(true);
    QVERIFY(xtest::showAndWait(&overlay));
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    // Past the overlay's own looks at the server after a mapping.
    xtest::settle(1200);
    QVERIFY(hasState(overlay, "_NET_WM_STATE_ABOVE"));
    const WId id = xtest::nativeId(&overlay);
    const int hides = overlay.hides;

    // Unmapped by another client, the window is withdrawn for the manager, which gives it back to
    // the root.
    static xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    const auto window = xcb_window_t(id);
    const xcb_atom_t wmState = xtest::atomNamed(other, "WM_STATE");
    const auto setWmState = [&](uint32_t state) {
        const uint32_t value[] = {state, XCB_WINDOW_NONE};
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
        xcb_flush(other);
    };
    if (after == WithdrawnIconic) {
        setWmState(3);
        if (!xtest::waitFor([&] { return overlay.isMinimized(); }, 2000))
            QSKIP("this window manager keeps its own WM_STATE over one another client sets");
    }
    const auto atRoot = [&] {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(other, xcb_query_tree(other, window), nullptr);
        const bool root = tree && tree->parent == tree->root;
        free(tree);
        return root;
    };
    // Only a manager that frames the window gives it back to the root (mutter frames no frameless
    // window).
    if (after == LeftNormal && atRoot())
        QSKIP("this window manager puts no frame around the overlay");
    xcb_unmap_window(other, window);
    xcb_flush(other);
    QVERIFY(xtest::waitFor([&] { return atRoot(); }, 3000));
    if (after == FramedAnew) {
        xcb_delete_property(other, window, xtest::atomNamed(other, "_NET_WM_STATE"));
        xcb_map_window(other, window);
        xcb_flush(other);
    } else if (after == LeftNormal) {
        setWmState(1);
    } else {
        xtest::settle(100);
        xcb_get_property_reply_t *state = xcb_get_property_reply(
            other, xcb_get_property(other, 0, window, wmState, wmState, 0, 1), nullptr);
        const bool iconic = state && xcb_get_property_value_length(state) >= 4 &&
                            *static_cast<const uint32_t *>(xcb_get_property_value(state)) == 3;
        free(state);
        // Left iconic, it can be a window of another desktop for all the program can tell.
        if (iconic)
            QSKIP("this window manager leaves the WM_STATE of a window it lets go");
    }

    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }, 6000));
    xtest::settle(1500);
    QVERIFY(overlayShows(overlay));
    QCOMPARE(overlay.hides - hides, programHides);
    QCOMPARE(xtest::nativeId(&overlay), id);
    QVERIFY(hasState(overlay, "_NET_WM_STATE_ABOVE"));
}

// WM_STATE's first field as the server holds it now, over a connection of the test's own: 0 when
// there is none (withdrawn), 1 normal, 3 iconic.
namespace {
uint32_t wmStateOf(WId id)
{
    static xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    static const xcb_atom_t wmState = xtest::atomNamed(connection, "WM_STATE");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(id), wmState, wmState, 0, 1), nullptr);
    const uint32_t state = reply && xcb_get_property_value_length(reply) >= 4
                               ? *static_cast<const uint32_t *>(xcb_get_property_value(reply))
                               : 0;
    free(reply);
    return state;
}

// Every WM_STATE the server shows of a window for a while, with repeats dropped.
QList<uint32_t> wmStatesFor(WId id, int ms)
{
    QList<uint32_t> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const uint32_t state = wmStateOf(id);
        if (seen.isEmpty() || seen.last() != state)
            seen.append(state);
        QTest::qWait(10);
    }
    return seen;
}

QString statesText(const QList<uint32_t> &states)
{
    QStringList text;
    for (uint32_t state : states)
        text << QString::number(state);
    return text.join(' ');
}
} // namespace

void testHudWindowX11::switchedInPlace_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("stacking");
    QTest::newRow("on top") << QList<Step>{OnTop} << 1;
    QTest::newRow("on top, on bottom") << QList<Step>{OnTop, OnBottom} << -1;
    QTest::newRow("on bottom, on top") << QList<Step>{OnBottom, OnTop} << 1;
    QTest::newRow("framed, frameless") << QList<Step>{OnTop, Framed, Frameless} << 1;
    QTest::newRow("click-through, off") << QList<Step>{OnTop, ClickThroughOn, ClickThroughOff} << 1;
    QTest::newRow("stored click-through, stored off") << QList<Step>{StoredClickThrough, StoredNormal} << 0;
    QTest::newRow("on bottom, click-through, on top, off")
        << QList<Step>{OnBottom, ClickThroughOn, OnTop, ClickThroughOff} << 1;
    QTest::newRow("framed, on bottom, click-through, on top, frameless")
        << QList<Step>{Framed, OnBottom, ClickThroughOn, OnTop, Frameless} << 1;
}

// How an overlay comes to stand elsewhere around a hide.
enum { MovedAtHide, MovedLaterWhileHidden, MovedOnScreen };

void testHudWindowX11::shownAgainWhereItStood_data()
{
    QTest::addColumn<bool>("framed");
    QTest::addColumn<int>("moved");
    for (bool framed : {false, true}) {
        const char *frame = framed ? "framed" : "frameless";
        // At once, before the manager has let go of it; and once it has.
        QTest::addRow("%s, moved by the program as it hides it", frame) << framed << int(MovedAtHide);
        QTest::addRow("%s, moved by the program later", frame) << framed << int(MovedLaterWhileHidden);
        QTest::addRow("%s, moved on the screen while shown", frame) << framed << int(MovedOnScreen);
    }
}

// A hidden overlay shown again stands where it was asked to while hidden, or else where it stood
// on the screen when it was hidden, and saves that place: not where Qt's own idea of it went as
// the manager took its frame away.
void testHudWindowX11::shownAgainWhereItStood()
{
    XTEST_REQUIRE_X11();
    QFETCH(bool, framed);
    QFETCH(int, moved);
    overlayProbe overlay;
    overlay.applyWindowSettings(stored("0", "0"));
    overlay.show();
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    if (framed)
        apply(overlay, Framed);
    xtest::settle(900);
    const WId id = xtest::nativeId(&overlay);
    const auto corner = [&] {
        return framed ? xtest::serverFrameOrigin(xtest::nativeId(&overlay))
                      : xtest::serverOrigin(xtest::nativeId(&overlay));
    };
    const QPoint place = overlayGeometry.topLeft() + QPoint(60, 40);
    const QPoint onServer = xtest::toDevice(place);

    if (moved == MovedOnScreen) {
        // As a user drags it: the manager moves the frame, by its corner. Whether it takes such a
        // request at all is seen on a window of another program first, which no keeper tends.
        const auto moveTo = [&](WId window) {
            xtest::wmctrl({"-i", "-r", QString::number(window), "-e",
                           QString("1,%1,%2,-1,-1").arg(onServer.x()).arg(onServer.y())});
        };
        {
            otherProgramWindow other;
            QVERIFY(xtest::waitFor([&] { return xtest::serverViewable(other.window); }));
            xtest::settle(300);
            moveTo(other.window);
            if (!xtest::waitFor([&] { return xtest::serverFrameOrigin(other.window) == onServer; }, 3000))
                QSKIP("this window manager moves no window by its frame's corner on request");
        }
        xtest::settle(300);
        moveTo(id);
        QVERIFY2(xtest::waitFor([&] { return corner() == onServer; }, 3000),
                 qPrintable(QString("the corner stands at %1,%2").arg(corner().x()).arg(corner().y())));
        xtest::settle(300);
        overlay.hide();
    } else {
        overlay.hide();
        if (moved == MovedLaterWhileHidden)
            xtest::settle(500);
        overlay.move(place);
    }
    xtest::settle(300);
    overlay.show();
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    xtest::settle(900);
    QCOMPARE(corner(), onServer);
    QCOMPARE(overlay.windowSettings().section(',', 0, 1), QString("%1,%2").arg(place.x()).arg(place.y()));
}

// Every switch of a shown overlay is a message to the manager about the window it has: the window
// stays mapped in the normal state, the same native window, with the stacking the server shows.
void testHudWindowX11::switchedInPlace()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);
    QFETCH(int, stacking);

    overlayProbe overlay;
    QVERIFY(xtest::showAndWait(&overlay));
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    xtest::settle(900);
    const WId id = xtest::nativeId(&overlay);
    QCOMPARE(wmStateOf(id), 1u);
    for (Step step : steps) {
        apply(overlay, step);
        const QList<uint32_t> states = wmStatesFor(id, 700);
        QVERIFY2(states == QList<uint32_t>{1},
                 qPrintable(QString("step %1: WM_STATE %2").arg(int(step)).arg(statesText(states))));
        QCOMPARE(xtest::nativeId(&overlay), id);
        QVERIFY(xtest::serverViewable(id));
    }
    QCOMPARE(overlay.hides, 0);
    QCOMPARE(overlay.winId(), id);
    QVERIFY(
        xtest::waitFor([&] { return hasState(overlay, "_NET_WM_STATE_ABOVE") == (stacking == 1); }, 3000));
    QVERIFY(
        xtest::waitFor([&] { return hasState(overlay, "_NET_WM_STATE_BELOW") == (stacking == -1); }, 3000));
    QVERIFY(overlayShows(overlay) || stacking == -1);
}

void testHudWindowX11::oneNativeWindowForLife_data()
{
    QTest::addColumn<QList<Step>>("switches");
    QTest::addColumn<int>("stacking");
    QTest::newRow("on top, click-through") << QList<Step>{OnTop, ClickThroughOn} << 1;
    QTest::newRow("on bottom, click-through") << QList<Step>{OnBottom, ClickThroughOn} << -1;
    QTest::newRow("on top, on bottom") << QList<Step>{OnTop, ClickThroughOn, OnBottom} << -1;
    QTest::newRow("on bottom, on top") << QList<Step>{OnBottom, OnTop, ClickThroughOn, ClickThroughOff} << 1;
}

// An overlay keeps the native window of its first show through switches, hides and shows, and the
// minimise of the main window: the same X window, and the only one of its name the server shows,
// off the task bar and pager and in the stacking last asked, however many times it comes back.
void testHudWindowX11::oneNativeWindowForLife()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, switches);
    QFETCH(int, stacking);

    overlayProbe overlay;
    const QString title = QString("one window %1").arg(QTest::currentDataTag());
    overlay.setWindowTitle(title);
    QVERIFY(xtest::showAndWait(&overlay));
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    const WId id = xtest::nativeId(&overlay);
    for (Step step : switches) {
        apply(overlay, step);
        xtest::settle(300);
    }
    const auto holds = [&](const char *round) {
        const QString shown = xtest::xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
        const QString wanted = stacking == 1 ? "_NET_WM_STATE_ABOVE" : "_NET_WM_STATE_BELOW";
        const QString opposite = stacking == 1 ? "_NET_WM_STATE_BELOW" : "_NET_WM_STATE_ABOVE";
        QString states;
        const bool right = xtest::waitFor(
            [&] {
                states = xtest::xprop({"-id", QString::number(id), "_NET_WM_STATE"});
                return states.contains(wanted) && !states.contains(opposite) &&
                       states.contains("_NET_WM_STATE_SKIP_TASKBAR") &&
                       states.contains("_NET_WM_STATE_SKIP_PAGER") && xtest::serverViewable(id);
            },
            3000);
        QVERIFY2(shown == QString::number(id), qPrintable(QString("%1: shown %2").arg(round, shown)));
        QVERIFY2(right, qPrintable(QString("%1: %2").arg(round, states)));
        QCOMPARE(xtest::nativeId(&overlay), id);
    };
    holds("switched");
    for (int round = 0; round < 2; ++round) {
        overlay.hide();
        xtest::settle(300);
        overlay.show();
        QVERIFY(xtest::waitFor([&] { return xtest::serverViewable(id); }));
        holds("shown again");
        overlay.hideForMinimize();
        xtest::settle(300);
        overlay.restoreAfterMinimize();
        QVERIFY(xtest::waitFor([&] { return xtest::serverViewable(id); }));
        holds("restored");
    }
    QCOMPARE(overlay.isOnTop(), stacking == 1);
}

// Shown while another program's window is active, as beside the game, an overlay is declared a
// window of its own to the manager: normal, so that no manager hides it as a tool of a program
// that is not active, off the task bar and the pager; it leaves the focus where it was and asks
// for no attention, and it stays shown.
void testHudWindowX11::floatsOverAnotherProgram()
{
    XTEST_REQUIRE_X11();
    otherProgramWindow other;
    QVERIFY(activeUnderOverlay(other));
    const auto otherActive = [&] { return isActive(other); };

    overlayProbe overlay;
    overlay.setOnTop(true);
    overlay.show();
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    const WId id = xtest::nativeId(&overlay);
    const QList<uint32_t> states = wmStatesFor(id, 3000);
    QVERIFY2(states == QList<uint32_t>{1}, qPrintable(statesText(states)));
    const QString type = xtest::xprop({"-id", QString::number(id), "_NET_WM_WINDOW_TYPE"});
    QVERIFY2(type.contains("= _NET_WM_WINDOW_TYPE_NORMAL"), qPrintable(type));
    QVERIFY(hasState(overlay, "_NET_WM_STATE_SKIP_TASKBAR"));
    QVERIFY(hasState(overlay, "_NET_WM_STATE_SKIP_PAGER"));
    QVERIFY(!hasState(overlay, "_NET_WM_STATE_DEMANDS_ATTENTION"));
    QVERIFY(hasState(overlay, "_NET_WM_STATE_ABOVE"));
    // Their defaults (FocusOnMap, focusNewWindows) give every window they map the focus, whatever
    // its user time says.
    const QByteArray manager = qgetenv("TARNWICK_WM");
    if (manager == "icewm" || manager == "fluxbox")
        QEXPECT_FAIL("", "this window manager focuses every window it maps", Continue);
    QVERIFY(otherActive());
    QVERIFY(overlayShows(overlay));

    // A click into the other program, below the overlay, leaves the overlay above it, shown.
    xtest::click(overlayGeometry.bottomLeft() + QPoint(10, 30));
    xtest::settle(1500);
    QVERIFY(otherActive());
    QCOMPARE(wmStateOf(id), 1u);
    QVERIFY(overlayShows(overlay));
    QVERIFY(!hasState(overlay, "_NET_WM_STATE_DEMANDS_ATTENTION"));
}

// Kwin and mutter mark an overlay they map beside another program's active window as asking for
// attention. At start-up the program shows the overlays and goes on reading the chat log before it
// serves any event; the mark is gone all the same, within the manager's own time to take the request.
void testHudWindowX11::attentionGoneWhileBusy()
{
    XTEST_REQUIRE_X11();
    otherProgramWindow other;
    QVERIFY(activeUnderOverlay(other));

    overlayProbe overlay;
    overlay.setOnTop(true);
    windowKeeper::makeNative(&overlay);
    attentionPoll poll(xtest::nativeId(&overlay));
    overlay.show();
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 2000) {
    }
    poll.stop();
    qInfo("the mark stood at %d of %d looks, at most %lld ms on end", poll.marked, poll.looks,
          poll.longestMs);
    // A loaded manager takes a tenth of a second and more to follow the request; a mark answered
    // only once the program is free again stands the whole two seconds.
    QVERIFY2(poll.longestMs < 600, qPrintable(QString("%1 ms").arg(poll.longestMs)));
    QVERIFY(xtest::waitFor([&] { return overlayShows(overlay); }));
    QVERIFY(!hasState(overlay, "_NET_WM_STATE_DEMANDS_ATTENTION"));
    QVERIFY(hasState(overlay, "_NET_WM_STATE_SKIP_TASKBAR"));
    QVERIFY(hasState(overlay, "_NET_WM_STATE_SKIP_PAGER"));
    QVERIFY(isActive(other));
}

QTEST_MAIN(testHudWindowX11)
#include "test_hudwindow_x11.moc"
