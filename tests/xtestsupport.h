#ifndef XTESTSUPPORT_H
#define XTESTSUPPORT_H

// Tests of what a user sees and clicks run on a real X server with a window manager: real
// input goes through the X test extension (xdotool) and what is drawn is read from a grab of
// the screen. Offscreen has no window manager, no input routing and no stacking.

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <cstring>

#include <xcb/xcb.h>

namespace xtest {

inline bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Skips the calling test function when not on the X server.
#define XTEST_REQUIRE_X11()                                                                                  \
    do {                                                                                                     \
        if (!xtest::onX11())                                                                                 \
            QSKIP("needs the X server: run under scripts/with-servers with QT_QPA_PLATFORM=xcb");            \
    } while (0)

// Runs xdotool and returns what it printed; the event loop keeps running meanwhile, so the
// program under test sees the input as it arrives.
inline QString xdotool(const QStringList &args, int timeoutMs = 10000)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    if (!process.waitForStarted(timeoutMs))
        return QString();
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Runs xprop and returns what it printed.
inline QString xprop(const QStringList &args, int timeoutMs = 5000)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), args);
    if (!process.waitForFinished(timeoutMs))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Where the X server has a window's client area on the screen (xwininfo's absolute corner), in
// the server's pixels.
inline QPoint serverOrigin(WId window)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!process.waitForFinished(5000))
        return QPoint(-1, -1);
    const QString info = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    const QRegularExpressionMatch mx = x.match(info), my = y.match(info);
    if (!mx.hasMatch() || !my.hasMatch())
        return QPoint(-1, -1);
    return QPoint(mx.captured(1).toInt(), my.captured(1).toInt());
}

// Whether the X server shows a window: mapped, and every window it stands in too.
inline bool serverViewable(WId window)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!process.waitForFinished(5000))
        return false;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).contains(QStringLiteral("IsViewable"));
}

// The corner of the frame the window manager has put around a window, from the extents it says
// the frame has (none said: the client's own corner).
inline QPoint serverFrameOrigin(WId window)
{
    const QString extents =
        xprop({QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpression values(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = values.match(extents);
    const QPoint client = serverOrigin(window);
    return m.hasMatch() ? client - QPoint(m.captured(1).toInt(), m.captured(3).toInt()) : client;
}

// The native window that stands for a widget now: Qt replaces it after some flag changes.
inline WId nativeId(const QWidget *widget)
{
    return widget->windowHandle() ? widget->windowHandle()->winId() : 0;
}

// Whether the X server shows a window mapped inside a frame larger than itself: the window
// manager's decorations are on. Asked over a connection of the test's own, without a round of
// the program's event loop.
inline bool framedOnServer(WId window)
{
    static xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const auto id = xcb_window_t(window);
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return false;
    const xcb_window_t parent = tree->parent, root = tree->root;
    free(tree);
    if (parent == root)
        return false;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    xcb_get_geometry_reply_t *own =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    xcb_get_geometry_reply_t *frame =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr);
    const bool framed = attributes && own && frame && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                        frame->width > own->width && frame->height > own->height;
    free(attributes);
    free(own);
    free(frame);
    return framed;
}

// Runs wmctrl, the window manager's remote control, and returns what it printed.
inline QString wmctrl(const QStringList &args, int timeoutMs = 5000)
{
    QProcess process;
    process.start(QStringLiteral("wmctrl"), args);
    if (!process.waitForFinished(timeoutMs))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Which virtual desktop the window manager has a window on (-1: none said).
inline long desktopOf(WId window)
{
    const QRegularExpression value(QStringLiteral("= (\\d+)"));
    const QRegularExpressionMatch m = value.match(
        xprop({QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_DESKTOP")}));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// Waits, by the clock, until `ready` holds or the time is up; answers whether it held. QTRY's
// loops count their steps instead of the time, and came out far short of their timeout here
// while windows were being mapped.
template <typename Predicate> inline bool waitFor(Predicate ready, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Lets the X server, the window manager and Qt catch up.
inline void settle(int ms = 150)
{
    QGuiApplication::sync();
    QTest::qWait(ms);
    QGuiApplication::sync();
}

// xdotool and xwininfo count the server's pixels, widgets device-independent ones; the screen's
// corner is the same in both.
inline qreal deviceRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

inline QPoint toDevice(QPoint global)
{
    return (QPointF(global) * deviceRatio()).toPoint();
}

inline void moveMouse(QPoint global)
{
    // "mousemove --sync" waits for the pointer to move, so to where it already is it would
    // wait for the whole timeout.
    if (QCursor::pos() == global) {
        settle(50);
        return;
    }
    const QPoint device = toDevice(global);
    xdotool({"mousemove", "--sync", QString::number(device.x()), QString::number(device.y())});
    settle(50);
}

// A real click (button 1 left, 2 middle, 3 right) at a point of the screen.
inline void click(QPoint global, int button = 1)
{
    moveMouse(global);
    xdotool({"click", QString::number(button)});
    settle();
}

// A real drag with a button held, from one point of the screen to another, in steps.
inline void drag(QPoint from, QPoint to, int button = 1)
{
    moveMouse(from);
    xdotool({"mousedown", QString::number(button)});
    settle(50);
    for (int step = 1; step <= 8; ++step)
        moveMouse(from + (to - from) * step / 8);
    xdotool({"mouseup", QString::number(button)});
    settle();
}

// Types text on the keyboard into whatever has the focus.
inline void type(const QString &text)
{
    xdotool({"type", "--delay", "40", text});
    settle();
}

inline void key(const QString &keys)
{
    xdotool({"key", "--delay", "40", keys});
    settle();
}

// What the screen shows in a rectangle of global coordinates.
inline QImage grab(QRect global)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
}

inline QImage grab(const QWidget *widget)
{
    return grab(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// Shows a top-level widget and waits until the window manager has mapped it where asked.
inline bool showAndWait(QWidget *widget, int timeoutMs = 5000)
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget, timeoutMs))
        return false;
    settle();
    return true;
}

// An atom interned on a connection of a test's own.
inline xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// A window that counts the presses that reach it; set under an overlay to see whether a click
// went through. It is made over a connection of its own, so that the window manager takes it for
// another program's window: Qt puts all of a program's windows in one group, and some managers
// carry a group's tool windows along to where its other windows are. Its colour is painted by
// the server.
class clickCatcher : public QObject
{
public:
    explicit clickCatcher(QRect geometry)
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        const QPoint corner = toDevice(geometry.topLeft());
        const QSize size = (QSizeF(geometry.size()) * deviceRatio()).toSize();
        const uint32_t values[] = {0x2878c8u, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(corner.x()),
                          int16_t(corner.y()), uint16_t(size.width()), uint16_t(size.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const QByteArray title("click catcher");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        // Where it was asked to stand, as a user would have placed it.
        const uint32_t sizeHints[18] = {1 | 2, uint32_t(corner.x()), uint32_t(corner.y()),
                                        uint32_t(size.width()), uint32_t(size.height())};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        // It takes no keyboard focus, so the program under test stays the active one: kwin hides
        // the tool windows of a program that is not.
        const uint32_t hints[9] = {1, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                            32, 9, hints);
        const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE"), desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &desktop);
        xcb_flush(connection);
        QObject::connect(&poll, &QTimer::timeout, this, [this] { readEvents(); });
        poll.start(5);
    }
    ~clickCatcher() override
    {
        if (window)
            xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }

    int left = 0;
    int right = 0;
    void reset() { left = right = 0; }

    // The first click after mapping may only serve the window manager: it is spent on the
    // catcher, away from what is tested, until one reaches it; then the count starts anew.
    bool spendFirstClick(QPoint global)
    {
        for (int attempt = 0; attempt < 3 && left == 0; ++attempt) {
            click(global);
            waitFor([this] { return left > 0; }, 3000);
        }
        // A press the manager holds and replays arrives a moment later.
        settle(500);
        const bool reached = left > 0;
        reset();
        return reached;
    }

    // Shows the catcher as the desktop: beneath every other window whatever its layer (stay-on-
    // bottom included), on every virtual desktop, and not raised by a click. A window the manager
    // leaves alone would do under some managers, but compositing ones paint such windows above
    // the managed ones.
    bool showBelowAll(int timeoutMs = 5000)
    {
        if (!window)
            return false;
        xcb_map_window(connection, window);
        xcb_flush(connection);
        if (!waitFor([this] { return mapped; }, timeoutMs))
            return false;
        settle();
        return true;
    }

private:
    xcb_atom_t atom(const char *name) { return atomNamed(connection, name); }

    void readEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_BUTTON_PRESS) {
                const auto *press = reinterpret_cast<const xcb_button_press_event_t *>(event);
                if (press->detail == 1)
                    ++left;
                else if (press->detail == 3)
                    ++right;
            } else if (kind == XCB_MAP_NOTIFY) {
                mapped = true;
            }
            free(event);
        }
    }

    xcb_connection_t *connection = nullptr;
    xcb_window_t window = 0;
    bool mapped = false;
    QTimer poll;
};

// Closes every pop-up menu that opens while it lives, and counts them: a menu's exec() runs an
// event loop of its own, and a test that clicks and then waits would otherwise wait forever.
class popupCloser : public QObject
{
public:
    explicit popupCloser(int delayMs = 300)
    {
        QObject::connect(&timer, &QTimer::timeout, this, [this, delayMs] {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup) {
                seenSince.invalidate();
                return;
            }
            if (!seenSince.isValid())
                seenSince.start();
            else if (seenSince.elapsed() >= delayMs) {
                ++closed;
                popup->close();
                seenSince.invalidate();
            }
        });
        timer.start(25);
    }
    int closed = 0;

private:
    QTimer timer;
    QElapsedTimer seenSince;
};

// Counts the pixels of an image that lie within a colour distance of a colour.
inline int countNear(const QImage &image, QColor colour, int distance = 24)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= distance && qAbs(c.green() - colour.green()) <= distance &&
                qAbs(c.blue() - colour.blue()) <= distance)
                ++n;
        }
    return n;
}

// The share of pixels (0 to 1) of two images of one size whose colours lie within a distance.
inline double sameShare(const QImage &a, const QImage &b, int distance = 24)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) <= distance && qAbs(p.green() - q.green()) <= distance &&
                qAbs(p.blue() - q.blue()) <= distance)
                ++same;
        }
    return double(same) / (qint64(a.width()) * a.height());
}

// The median lightness (0 to 255) of an image's pixels: that of the background of a grabbed
// window or button, gradients and a little text included.
inline int medianLightness(const QImage &image)
{
    QVector<int> counts(256, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixelColor(x, y).lightness()];
    const qint64 half = qint64(image.width()) * image.height() / 2;
    qint64 seen = 0;
    for (int l = 0; l < 256; ++l) {
        seen += counts[l];
        if (seen > half)
            return l;
    }
    return 255;
}

// Keeps a grab beside the test program, in "screenshots/", for a person to look at.
inline void keepShot(const QImage &image, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace xtest

#endif
