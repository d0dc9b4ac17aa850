#include "hud/keeper/windowkeeper.h"

#include <QWidget>
#include <QWindow>

namespace {

// The widget's record first, which windowFlags() reads; then the native window, whose platform
// tells the manager of the change.
void changeNative(QWidget *window, Qt::WindowFlags flags)
{
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
}

// A shown window's flags changed in place, with what the platform's keeper makes of it.
void switchShown(QWidget *window, Qt::WindowFlags flags);

} // namespace

// In place: a shown window with its native window, of the same type. Any other takes the flags as
// QWidget::setWindowFlags sets them; a window shown again after that is mapped anew.
void windowKeeper::setFlags(QWidget *window, Qt::WindowFlags flags)
{
    const QWindow *handle = window->windowHandle();
    if (!window->isWindow() || !window->isVisible() || !handle || !handle->handle() ||
        ((window->windowFlags() ^ flags) & Qt::WindowType_Mask)) {
        window->setWindowFlags(flags);
        return;
    }
    if (window->windowFlags() != flags)
        switchShown(window, flags);
}

#ifdef TARNWICK_X11

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointF>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <QWindow>
#include <QX11Info>
#include <QtPlatformHeaders/QXcbWindowFunctions>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

// A shown window not exposed this long after its map request is asked about at the server.
constexpr int withdrawnLookDelayMs = 400;
// The second look after a mapping, for a withdrawal or a lost state that comes after the first
// exposure.
constexpr int secondLookDelayMs = 500;
// A window the manager keeps unmapped, or whose stacking state it keeps dropping, on purpose is
// not pushed without end: so many tries per show asked for.
constexpr int maxRemaps = 5;
// A window withdrawn to be mapped again is asked about this often until the manager has taken the
// withdrawal, so many times at most; then it is mapped all the same.
constexpr int withdrawalLookDelayMs = 50;
constexpr int maxWithdrawalLooks = 20;
constexpr int maxStackingRequests = 5;
// Managers set WM_STATE, _NET_WM_STATE and the current desktop one after another: mutter marks a
// minimised window iconic first and hidden a moment later, openbox and fluxbox mark the windows of
// a desktop left iconic before they name the new desktop.
constexpr int minimiseSettleDelayMs = 250;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t allDesktops = 0xFFFFFFFF;
// While the manager is still putting its frame around a window, its place is asked again this
// often, so many times at most.
constexpr int framingLookDelayMs = 50;
constexpr int maxFramingLooks = 20;
// Kwin settles which tool windows it shows a few hundred milliseconds after a program becomes
// active or a window is taken away; a held-hidden window is asked about after that.
constexpr int heldHiddenLookDelayMs = 700;
// On a loaded machine kwin takes longer over it: the look is made again, each time twice as late,
// so many times.
constexpr int maxHeldHiddenLooks = 4;
// Kwin shows the tool windows it took away while the program was not active (over a switch to
// another desktop) once the program is active again, and on a loaded machine more than a second
// after: the first look after the program's focus changes waits that long.
constexpr int heldHiddenAfterFocusDelayMs = 1500;
// A window switched in place is looked at once the server has been quiet about it this long: the
// manager frames it, places it and confirms its states in a burst. Soon, since a click-through
// window's new frame takes clicks until the look after it (metacity).
constexpr int switchSettleMs = 50;
// A window not shown by then is asked about again, so many times at most.
constexpr int maxSwitchLooks = 10;
// The tallest title bar a manager may count for a frameless window it maps, in device-independent
// pixels.
constexpr int maxTitleBarHeight = 48;

// Qt's own connection to the X server, to ask it what a window looks like there rather than
// what Qt has made of the events it got, with the EWMH atoms interned on it. Null off X11.
xcb_ewmh_connection_t *ewmhConnection()
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return nullptr;
    static xcb_ewmh_connection_t ewmh;
    static const bool ready = [] {
        xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(QX11Info::connection(), &ewmh);
        return xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
    }();
    return ready ? &ewmh : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

bool listHolds(const xcb_ewmh_get_atoms_reply_t &list, xcb_atom_t atom)
{
    for (uint32_t i = 0; i < list.atoms_len; ++i)
        if (list.atoms[i] == atom)
            return true;
    return false;
}

// What the X server holds of a window: where its client area lies on the screen, in the
// server's pixels; whether it is withdrawn (unmapped, and the window manager's WM_STATE gone
// or withdrawn, so nothing will ever show it); and the stacking states the manager keeps.
struct serverWindow
{
    bool known = false;
    bool withdrawn = false;
    bool above = false;
    bool below = false;
    // Iconic and unmapped with the hidden state, and whether the manager also keeps it off the
    // taskbar, as it does for a window it hides by its own rule rather than on a user's minimise.
    bool hidden = false;
    bool skipTaskbar = false;
    bool skipPager = false;
    bool viewable = false;
    // Unmapped in NormalState with the root for its parent: what the manager last said of it is
    // shown, but nothing shows it. (Metacity and mutter keep an unframed window of another desktop
    // there too, iconic.)
    bool unframedNormal = false;
    // The root is its parent: no frame holds it, whatever extents were left on it.
    bool atRoot = false;
    QPoint origin;
    QSize size;
};

serverWindow askServer(xcb_ewmh_connection_t *ewmh, xcb_window_t window)
{
    xcb_connection_t *connection = ewmh->connection;
    static const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");

    serverWindow answer;
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
    const xcb_get_property_cookie_t stateAsked =
        xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    const xcb_get_property_cookie_t netStateAsked = xcb_ewmh_get_wm_state(ewmh, window);
    const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(connection, window);

    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
    xcb_get_property_reply_t *state = xcb_get_property_reply(connection, stateAsked, nullptr);
    xcb_ewmh_get_atoms_reply_t netState;
    const bool netStateRead = xcb_ewmh_get_wm_state_reply(ewmh, netStateAsked, &netState, nullptr);
    if (!netStateRead)
        netState.atoms_len = 0;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, treeAsked, nullptr);
    if (attributes && geometry && state) {
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
        if (origin) {
            answer.known = true;
            // WM_STATE's first field: 0 withdrawn, 1 normal, 3 iconic.
            const uint32_t mappingState = state->type != XCB_NONE && xcb_get_property_value_length(state) >= 4
                                              ? *static_cast<const uint32_t *>(xcb_get_property_value(state))
                                              : 0;
            const bool unmapped = attributes->map_state == XCB_MAP_STATE_UNMAPPED;
            answer.withdrawn = unmapped && mappingState == 0;
            answer.atRoot = tree && tree->parent == geometry->root;
            answer.unframedNormal = unmapped && mappingState == 1 && answer.atRoot;
            answer.hidden = unmapped && mappingState == 3 && listHolds(netState, ewmh->_NET_WM_STATE_HIDDEN);
            answer.skipTaskbar = listHolds(netState, ewmh->_NET_WM_STATE_SKIP_TASKBAR);
            answer.skipPager = listHolds(netState, ewmh->_NET_WM_STATE_SKIP_PAGER);
            answer.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            answer.origin = QPoint(origin->dst_x, origin->dst_y);
            answer.size = QSize(geometry->width, geometry->height);
            answer.above = listHolds(netState, ewmh->_NET_WM_STATE_ABOVE);
            answer.below = listHolds(netState, ewmh->_NET_WM_STATE_BELOW);
        }
        free(origin);
    }
    if (netStateRead)
        xcb_ewmh_get_atoms_reply_wipe(&netState);
    free(attributes);
    free(geometry);
    free(state);
    free(tree);
    return answer;
}

// The windows a window manager has put around a client, from its parent up to the root's child.
// A desktop with virtual roots (_NET_VIRTUAL_ROOTS) parents the frames in a window that covers
// the whole screen; the walk stops below it, since that root is nobody's frame.
QVector<xcb_window_t> framesAround(xcb_ewmh_connection_t *ewmh, xcb_window_t window)
{
    xcb_connection_t *connection = ewmh->connection;
    QVector<xcb_window_t> frames;
    xcb_ewmh_get_windows_reply_t virtualRoots;
    const bool anyVirtualRoots = xcb_ewmh_get_virtual_roots_reply(
        ewmh, xcb_ewmh_get_virtual_roots(ewmh, QX11Info::appScreen()), &virtualRoots, nullptr);
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root ||
            (anyVirtualRoots &&
             std::find(virtualRoots.windows, virtualRoots.windows + virtualRoots.windows_len, parent) !=
                 virtualRoots.windows + virtualRoots.windows_len))
            break;
        frames.append(parent);
        window = parent;
    }
    if (anyVirtualRoots)
        xcb_ewmh_get_windows_reply_wipe(&virtualRoots);
    return frames;
}

// Whether the manager has put its frame in place around a client: the outermost frame holds the
// client's area, in the root's coordinates. A frame still being made can stand at the screen's
// corner with a size of one pixel while the client already shows inside it.
bool framePlaced(xcb_ewmh_connection_t *ewmh, xcb_window_t window, QRect client)
{
    const QVector<xcb_window_t> frames = framesAround(ewmh, window);
    if (frames.isEmpty())
        return true;
    xcb_get_geometry_reply_t *frame =
        xcb_get_geometry_reply(ewmh->connection, xcb_get_geometry(ewmh->connection, frames.last()), nullptr);
    if (!frame)
        return true;
    const QRect outer(frame->x, frame->y, frame->width + 2 * frame->border_width,
                      frame->height + 2 * frame->border_width);
    free(frame);
    return outer.contains(client);
}

// Whether the window the manager says is active belongs to this program.
bool programActive(xcb_ewmh_connection_t *ewmh)
{
    xcb_window_t active = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, 0), &active, nullptr))
        return false;
    for (const QWindow *window : QGuiApplication::topLevelWindows())
        if (window->handle() && xcb_window_t(window->winId()) == active)
            return true;
    return false;
}

// The part of a window's WM_NORMAL_HINTS that tells how the manager is to read its place.
struct sizeHints
{
    bool placed = false; // a position set by the user or the program
    uint32_t gravity = XCB_GRAVITY_NORTH_WEST;
};

sizeHints readSizeHints(xcb_connection_t *connection, xcb_window_t window)
{
    // ICCCM: flags first, the gravity last of 18 fields.
    enum { userPosition = 1, programPosition = 4, windowGravity = 512, fields = 18 };
    sizeHints hints;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, fields),
        nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= int(fields * 4)) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        hints.placed = values[0] & (userPosition | programPosition);
        if (values[0] & windowGravity)
            hints.gravity = values[17];
    }
    free(reply);
    return hints;
}

// Whether the manager names a frame of any size around a window.
bool hasFrameExtents(xcb_ewmh_connection_t *ewmh, xcb_window_t window)
{
    xcb_ewmh_get_extents_reply_t extents;
    return xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, window), &extents,
                                            nullptr) &&
           (extents.left || extents.right || extents.top || extents.bottom);
}

// Whether a window takes pointer input anywhere: its input shape is not empty.
bool takesInput(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_shape_get_rectangles_reply_t *shape = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
    const bool takes = !shape || shape->rectangles_len > 0;
    free(shape);
    return takes;
}

// The object name a window's keeper goes by among the window's children.
const char keeperName[] = "windowKeeper";

// Watches one top-level widget and, after each show asked for outside, compares what the X
// server shows of it with what the widget has asked for, mending what the fixes wanted cover.
class keeper : public QObject, public QAbstractNativeEventFilter
{
public:
    keeper(QWidget *window, windowKeeper::fixes wanted) : QObject(window), widget(window), fixes(wanted)
    {
        setObjectName(keeperName);
        widget->installEventFilter(this);
        // Shown with no user time of its own, so no manager hands it the focus the game has.
        if (wants(windowKeeper::overlay))
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
        settleLook.setSingleShot(true);
        settleLook.setInterval(switchSettleMs);
        connect(&settleLook, &QTimer::timeout, this, [this] { lookAfterSwitch(); });
        if (wants(windowKeeper::inputShape))
            if (const xcb_query_extension_reply_t *shape =
                    xcb_get_extension_data(QX11Info::connection(), &xcb_shape_id))
                shapeEvents = shape->present ? shape->first_event : 0;
        QCoreApplication::instance()->installNativeEventFilter(this);
        withdrawnLook.setSingleShot(true);
        withdrawnLook.setInterval(withdrawnLookDelayMs);
        connect(&withdrawnLook, &QTimer::timeout, this, [this] {
            const QWindow *window = widget->windowHandle();
            if (!window || !widget->isVisible() || window->isExposed())
                return;
            xcb_ewmh_connection_t *ewmh = ewmhConnection();
            if (!ewmh)
                return;
            // Minimised too: Qt keeps a window minimised that the manager made iconic and then let
            // go (icewm, given hides and shows in a row), since it reads no withdrawal, and one
            // that no manager holds any more is minimised by nobody.
            if (withdrawnOnServer(askServer(ewmh, xcb_window_t(window->winId()))))
                mapAgain();
        });
        withdrawalLook.setSingleShot(true);
        withdrawalLook.setInterval(withdrawalLookDelayMs);
        connect(&withdrawalLook, &QTimer::timeout, this, [this] { mapWhenWithdrawn(); });
        // Once as soon as it shows, the manager having placed it by then, and once more later; by
        // then the user may be moving the window, so the second look leaves its place alone.
        firstLook.setSingleShot(true);
        firstLook.setInterval(0);
        secondLook.setSingleShot(true);
        secondLook.setInterval(secondLookDelayMs);
        connect(&firstLook, &QTimer::timeout, this, [this] { compareWithServer(true); });
        connect(&secondLook, &QTimer::timeout, this, [this] { compareWithServer(false); });
        stackingLook.setSingleShot(true);
        stackingLook.setInterval(secondLookDelayMs);
        connect(&stackingLook, &QTimer::timeout, this, [this] { lookAtStacking(); });
        if (wants(windowKeeper::heldHidden)) {
            heldHiddenLook.setSingleShot(true);
            heldHiddenLook.setInterval(heldHiddenLookDelayMs);
            connect(&heldHiddenLook, &QTimer::timeout, this, [this] {
                if (!showHeldHidden() && ++heldHiddenLooks < maxHeldHiddenLooks)
                    heldHiddenLook.start(heldHiddenLookDelayMs << heldHiddenLooks);
            });
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
                if (focus && widget->isVisible())
                    lookForHeldHidden(heldHiddenAfterFocusDelayMs);
            });
        }
    }

    ~keeper() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    // Metacity puts a frame on a shown window and maps it before the window is exposed to Qt, at
    // times a few hundred milliseconds before, and sets the frame's input shape anew after it has
    // mapped it: a click-through window's frame caught every click until the look after the
    // exposure. So the frame is seen to as soon as the server tells the window was put into it,
    // and again whenever the input shape of a frame given the empty one changes. Where the manager
    // puts the window, into a frame or back to the root, is noted for the stacking and remap fixes.
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        // The native window that stands now: the widget's own id can name one Qt has replaced.
        const QWindow *window = widget->windowHandle();
        if (!window || !window->handle())
            return false;
        const auto id = xcb_window_t(window->winId());
        if (settleLook.isActive() && concernsSwitch(event, kind, id))
            settleLook.start();
        if (kind == XCB_REPARENT_NOTIFY) {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (reparent->window != reparent->event || reparent->window != id)
                return false;
            // A reparenting manager gives a window it lets go back to the root.
            handedToRoot = reparent->parent == xcb_window_t(QX11Info::appRootWindow());
            if (handedToRoot)
                letGo = true;
            else if (letGo && wants(windowKeeper::stacking))
                stackingLook.start();
            if (clickThrough())
                keepFramesThrough(ewmhConnection(), id);
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            // Any manager removes the state of a window it lets go (EWMH); Qt sets it only on a
            // window it is about to map.
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            xcb_ewmh_connection_t *ewmh = ewmhConnection();
            if (property->window == id && ewmh && property->atom == ewmh->_NET_WM_WINDOW_TYPE &&
                property->state == XCB_PROPERTY_NEW_VALUE && wants(windowKeeper::overlay))
                dropBorderlessType(ewmh->connection, id);
            if (property->window == id && ewmh && property->atom == ewmh->_NET_WM_STATE) {
                if (property->state == XCB_PROPERTY_DELETE)
                    letGo = true;
                else if (wants(windowKeeper::overlay))
                    dropAttention(ewmh, id);
            }
        } else if (shapeEvents && kind == shapeEvents + XCB_SHAPE_NOTIFY && clickThrough()) {
            const auto *shape = reinterpret_cast<const xcb_shape_notify_event_t *>(event);
            if (shape->shape_kind == XCB_SHAPE_SK_INPUT && shapedFrames.contains(shape->affected_window))
                keepFramesThrough(ewmhConnection(), id);
        }
        return false;
    }

    // The flags of a shown window, changed in place, and a look at the server once the manager is
    // done. A frame that comes or goes is to leave the frame's corner and the client's size as the
    // server has them now.
    void switchInPlace(Qt::WindowFlags flags)
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if ((widget->windowFlags() ^ flags).testFlag(Qt::FramelessWindowHint) && !frameSwitch && ewmh) {
            const auto id = xcb_window_t(widget->windowHandle()->winId());
            const serverWindow shown = askServer(ewmh, id);
            if (shown.known && shown.viewable)
                frameSwitch =
                    frameRecord{shown.origin - frameMargins(id).value_or(QPoint()), widget->size(), {}};
        }
        changeNative(widget, flags);
        switchLooks = 0;
        stackingAsked = 0;
        offListsAsked = 0;
        settleLook.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == QEvent::WinIdChange) {
            askedFrame.reset();
            handedToRoot = letGo = false;
            if (wants(windowKeeper::place) && widget->internalWinId())
                askedFrame = framePlaceAsked(xcb_window_t(widget->internalWinId()));
            // Qt also tells a widget it shows when the manager takes an IconicState back, after a
            // restore or a switch of desktop: the window was not mapped anew then, and the manager may
            // still be moving its frame (openbox animates a restore from the bottom of the screen).
        } else if (watched == widget && event->type() == QEvent::Show && !event->spontaneous()) {
            // The native window exists by the time the widget is told it shows.
            const bool frameless = widget->windowFlags().testFlag(Qt::FramelessWindowHint);
            if (QWindow *window = widget->windowHandle()) {
                window->installEventFilter(this);
                if (wants(windowKeeper::overlay))
                    declareOverlay(window);
                if (wants(windowKeeper::frameExtents) && frameless)
                    dropStaleFrameExtents(window);
            }
            // Where a window without a frame, and without one when the program last hid it, is
            // to stand.
            if (frameless && !framedPlace)
                shownPlace = widget->geometry().topLeft();
            else
                shownPlace.reset();
            // Where a framed window hidden framed is to stand again.
            shownFramed = frameless ? std::nullopt : framedPlace;
            if (!frameless)
                framedPlace.reset();
            // Each show asked for outside gets the same few tries, and ends a withdrawal under way.
            if (!remapping) {
                remaps = 0;
                stackingAsked = 0;
                offListsAsked = 0;
                withdrawalLook.stop();
            }
            mapping = true;
            if (wants(windowKeeper::remap))
                withdrawnLook.start();
        } else if (event->type() == QEvent::Expose && watched == widget->windowHandle()) {
            QWindow *window = widget->windowHandle();
            if (!window->isExposed()) {
                if (wants(windowKeeper::remap) && widget->isVisible())
                    withdrawnLook.start();
            } else {
                withdrawnLook.stop();
                if (mapping && wants(windowKeeper::inputShape) && clickThrough())
                    renewInputShape(window);
                if (mapping) {
                    framingLooks = 0;
                    firstLook.start(0);
                    secondLook.start();
                    letGo = false;
                } else if (letGo && wants(windowKeeper::stacking)) {
                    stackingLook.start();
                }
                mapping = false;
            }
        } else if (watched == widget && event->type() == QEvent::Hide && !event->spontaneous()) {
            // Where a frame Qt counts stood, and the client area in it, as the program hides it.
            const QRect frame = widget->frameGeometry(), client = widget->geometry();
            if (frame.topLeft() != client.topLeft())
                framedPlace = {frame.topLeft(), client.topLeft()};
            else
                framedPlace.reset();
        } else if (watched == widget && event->type() == QEvent::Hide && event->spontaneous()) {
            // Taken away by the manager while the program has it shown.
            if (wants(windowKeeper::heldHidden) && widget->isVisible())
                lookForHeldHidden();
        }
        return false;
    }

private:
    bool wants(windowKeeper::fix fix) const { return fixes.testFlag(fix); }

    // What the manager reports of a window while it takes a switch in place.
    bool concernsSwitch(const xcb_generic_event_t *event, uint8_t kind, xcb_window_t id) const
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        switch (kind) {
        case XCB_CONFIGURE_NOTIFY:
            return reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == id;
        case XCB_REPARENT_NOTIFY:
            return reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == id;
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            return ewmh && property->window == id &&
                   (property->atom == ewmh->_NET_FRAME_EXTENTS || property->atom == ewmh->_NET_WM_STATE);
        }
        default:
            return false;
        }
    }

    // Kwin hides the utility windows of a program that is not active, the type Qt gives a tool
    // window, and task bars and pagers list every window not asked to be left off. So an overlay
    // is a normal window to the manager, and off both lists; both are said before the window is
    // mapped, while the manager reads them. Qt keeps the type with the window and writes it anew
    // on a native window it makes again; the states a manager drops with a withdrawal.
    void declareOverlay(QWindow *window)
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!ewmh || window->isExposed())
            return;
        if (declaredType != window) {
            QXcbWindowFunctions::setWmWindowType(window, QXcbWindowFunctions::Normal);
            declaredType = window;
        }
        const auto id = xcb_window_t(window->winId());
        dropBorderlessType(ewmh->connection, id);
        xcb_ewmh_get_atoms_reply_t state;
        QVector<xcb_atom_t> atoms;
        if (xcb_ewmh_get_wm_state_reply(ewmh, xcb_ewmh_get_wm_state(ewmh, id), &state, nullptr)) {
            atoms = QVector<xcb_atom_t>(state.atoms, state.atoms + state.atoms_len);
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
        bool added = false;
        for (xcb_atom_t skip : {ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER}) {
            if (!atoms.contains(skip)) {
                atoms.append(skip);
                added = true;
            }
        }
        if (added) {
            xcb_ewmh_set_wm_state(ewmh, id, uint32_t(atoms.size()), atoms.data());
            xcb_flush(ewmh->connection);
        }
    }

    // Qt adds KDE's borderless type to a frameless window's types, and kwin, reading it when it
    // takes the window on, then puts no frame on it for as long as it holds it, whatever its
    // Motif hints say later: an overlay framed in place would stay bare. The Motif hints alone
    // say frameless, to every manager; the type is taken out each time Qt writes it.
    static void dropBorderlessType(xcb_connection_t *connection, xcb_window_t id)
    {
        static const xcb_atom_t types = atomNamed(connection, "_NET_WM_WINDOW_TYPE");
        static const xcb_atom_t borderless = atomNamed(connection, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, types, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            QVector<xcb_atom_t> kept;
            for (int i = 0; i < count; ++i)
                if (atoms[i] != borderless)
                    kept.append(atoms[i]);
            if (kept.size() != count) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, types, XCB_ATOM_ATOM, 32,
                                    uint32_t(kept.size()), kept.constData());
                xcb_flush(connection);
            }
        }
        free(reply);
    }

    // Kwin, and metacity and marco now and then, mark a window mapped while another program has the
    // focus as asking for attention, since it was not given the focus; no overlay asks for it.
    // Where the server shows the mark, the manager is asked to take it off.
    static void dropAttention(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        xcb_ewmh_get_atoms_reply_t state;
        if (!xcb_ewmh_get_wm_state_reply(ewmh, xcb_ewmh_get_wm_state(ewmh, id), &state, nullptr))
            return;
        const bool marked = listHolds(state, ewmh->_NET_WM_STATE_DEMANDS_ATTENTION);
        xcb_ewmh_get_atoms_reply_wipe(&state);
        if (!marked)
            return;
        xcb_ewmh_request_change_wm_state(ewmh, QX11Info::appScreen(), id, XCB_EWMH_WM_STATE_REMOVE,
                                         ewmh->_NET_WM_STATE_DEMANDS_ATTENTION, XCB_ATOM_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(ewmh->connection);
    }

    // Once the manager has taken a switch made in place. A frame that came or went leaves the
    // client where the manager's gravity put it: kwin, openbox and metacity keep the client and
    // move the frame, mutter also shrinks or grows the client by its title bar; the frame's corner
    // and the client's size are put back as they were, by a move or two. Qt reads a window's
    // frame anew only when the window moves, so at the end it is told of a move to where it
    // stands. A stacking state the manager did not take (xfwm4, asked for on top after on bottom)
    // is asked for again, and the frame around a click-through window lets clicks through.
    void lookAfterSwitch()
    {
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!window || !ewmh || !widget->isVisible() || widget->isMinimized()) {
            frameSwitch.reset();
            movedByClient = false;
            return;
        }
        const auto id = xcb_window_t(window->winId());
        const serverWindow shown = askServer(ewmh, id);
        const bool again = switchLooks++ < maxSwitchLooks;
        if (!shown.known || !shown.viewable) {
            if (again)
                settleLook.start();
            else
                frameSwitch.reset();
            return;
        }
        if (frameSwitch) {
            // Metacity and mutter take the frame away and leave its extents on the window, which
            // Qt would go on counting its place through.
            if (shown.atRoot && hasFrameExtents(ewmh, id) && again) {
                xcb_delete_property(ewmh->connection, id, ewmh->_NET_FRAME_EXTENTS);
                xcb_flush(ewmh->connection);
                settleLook.start();
                return;
            }
            const std::optional<QPoint> margins = shown.atRoot ? std::nullopt : frameMargins(id);
            const bool frameless = widget->windowFlags().testFlag(Qt::FramelessWindowHint);
            // The manager has not framed or unframed it yet.
            if (bool(margins) == frameless && again) {
                settleLook.start();
                return;
            }
            const QPoint corner = shown.origin - margins.value_or(QPoint());
            // A move that left the frame where it was is not made again: at a display scale Qt's
            // pixels cannot name every corner in the server's.
            const bool cornerMoved = frameSwitch->lastCorner != corner;
            frameSwitch->lastCorner = corner;
            if ((corner != frameSwitch->corner || widget->size() != frameSwitch->size) && again &&
                cornerMoved) {
                // By the frame's corner, which the manager counts in the server's pixels: at a
                // display scale no client place in Qt's pixels puts every frame on its corner.
                // Openbox takes a frame's corner asked where the client stands for an old fault
                // of other programs and leaves the window; that one goes by the client's place
                // first, and is looked at again.
                if (frameSwitch->corner == shown.origin) {
                    putFrameAt(window, frameSwitch->corner, margins.value_or(QPoint()), frameSwitch->size);
                    movedByClient = true;
                } else {
                    if (widget->size() != frameSwitch->size)
                        widget->resize(frameSwitch->size);
                    window->setFramePosition(fromDevice(window, frameSwitch->corner));
                }
                settleLook.start();
                return;
            }
            // Placed by the client's corner, Qt would show it again after a hide that way, and
            // mutter and metacity put a framed window shown so at the top of the screen.
            if (std::exchange(movedByClient, false))
                window->setFramePosition(fromDevice(window, frameSwitch->corner));
            QMoveEvent moved(window->position(), window->position());
            QCoreApplication::sendEvent(window, &moved);
            frameSwitch.reset();
        }
        keepStates(window, shown);
        if (wants(windowKeeper::inputShape))
            keepFramesThrough(ewmh, id);
    }

    bool clickThrough() const { return widget->windowFlags().testFlag(Qt::WindowTransparentForInput); }

    // Withdrawn, or let go by a manager that reparents: fluxbox on a loaded machine, taking a hide
    // and a show in a row late, gives the window back to the root, unmapped, leaves its WM_STATE
    // at NormalState and never takes the map request that followed. Nothing shows it then.
    bool withdrawnOnServer(const serverWindow &shown) const
    {
        return shown.withdrawn || (shown.unframedNormal && handedToRoot);
    }

    // A manager that takes a shown window on anew (fluxbox, taking late a hide and a show the
    // program made in a row) reads its stacking state from what the window had when it let it go,
    // which the manager itself has removed by then: a window exposed again after the manager let
    // go of it, without a show of the program's, is looked at for its stacking once more.
    void lookAtStacking()
    {
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!window || !ewmh || !widget->isVisible() || widget->isMinimized())
            return;
        const serverWindow shown = askServer(ewmh, xcb_window_t(window->winId()));
        // Not taken on yet: the next exposure or framing looks again.
        if (!shown.known || !shown.viewable)
            return;
        letGo = handedToRoot = false;
        keepStates(window, shown);
    }

    // The states asked of the manager that the server shows lost.
    void keepStates(QWindow *window, const serverWindow &shown)
    {
        if (wants(windowKeeper::stacking))
            keepStacking(window, shown);
        if (wants(windowKeeper::overlay))
            keepOffLists(window, shown);
    }

    void compareWithServer(bool place)
    {
        // The corner asked for holds up to the first look after a mapping: once shown, a place is
        // the client's, and the manager's or the user's.
        const std::optional<QPoint> asked = place ? std::exchange(askedFrame, std::nullopt) : std::nullopt;
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!window || !ewmh || !widget->isVisible() || widget->isMinimized())
            return;
        // The window that stands now: Qt replaces it after some flag changes.
        const auto id = xcb_window_t(window->winId());
        const serverWindow shown = askServer(ewmh, id);
        if (!shown.known)
            return;
        // Shown: the manager has taken it on again, framed or not.
        if (shown.viewable) {
            seenShown = id;
            handedToRoot = false;
        }
        if (withdrawnOnServer(shown)) {
            if (wants(windowKeeper::remap))
                mapAgain();
            return;
        }
        if (place && wants(windowKeeper::place)) {
            // Where the frame is still being made, the window does not stand where the manager
            // puts it yet.
            if (!framePlaced(ewmh, id, QRect(shown.origin, shown.size)) && framingLooks++ < maxFramingLooks) {
                askedFrame = asked;
                firstLook.start(framingLookDelayMs);
                return;
            }
            correctPlace(window, shown.origin);
            if (wants(windowKeeper::titleBarDrop) && shownPlace)
                placeAboveTitleBar(ewmh, id, shown.origin, *shownPlace);
            shownPlace.reset();
            if (asked)
                restoreFramePlace(window, id, shown.origin, *asked);
            if (asked && wants(windowKeeper::frameOffByBorder))
                placeFrameOnCorner(window, id, shown.origin, *asked);
            if (shownFramed && wants(windowKeeper::frameShifted))
                placeFrameWhereHidden(window, id, shown.origin, shownFramed->frame, shownFramed->client);
            shownFramed.reset();
            if (wants(windowKeeper::frameGone) && widget->windowFlags().testFlag(Qt::FramelessWindowHint))
                placeWithoutFrame(ewmh, id);
            framedPlace.reset();
        }
        keepStates(window, shown);
        if (wants(windowKeeper::inputShape))
            keepFramesThrough(ewmh, id);
    }

    // Click-through is an empty input shape on the native window. Openbox follows a change of a
    // client's input shape but takes none at mapping, so its frame goes on taking every click, and
    // Qt sets the shape while the window is unmapped (setWindowFlags hides it). When Qt replaces
    // the native window after a change of the stay-on-top or stay-on-bottom hint, the replacement
    // gets no shape at all. So once a click-through window is mapped and exposed, its shape is
    // set anew, through the normal state, so that Qt writes the empty shape once more.
    void renewInputShape(QWindow *window)
    {
        const Qt::WindowFlags flags = window->flags();
        window->setFlags(flags & ~Qt::WindowTransparentForInput);
        window->setFlags(flags | Qt::WindowTransparentForInput);
    }

    // Qt reads a window's position when the first ConfigureNotify arrives; when that falls
    // between the manager reparenting the window into its frame and moving the frame into place
    // (openbox, icewm after a flag change), Qt takes the frame's first corner for the window's
    // place and nothing corrects it: menus then open away from their buttons and the wrong place
    // is saved. So once mapped, the place is asked of the server and, where Qt has it wrong, set
    // to where the window stands, which makes the manager confirm it.
    // The server counts device pixels, the widget device-independent ones; Qt keeps a screen's
    // corner the same in both and scales from there.
    void correctPlace(QWindow *window, QPoint serverOrigin)
    {
        const QScreen *screen = window->screen();
        const qreal ratio = screen ? window->devicePixelRatio() : 1.0;
        const QPointF corner = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
        const QRect geometry = widget->geometry();
        const QPointF expected = corner + (QPointF(geometry.topLeft()) - corner) * ratio;
        // Rounding between the two units moves a place by less than a device-independent pixel.
        if (qAbs(expected.x() - serverOrigin.x()) < ratio + 0.5 &&
            qAbs(expected.y() - serverOrigin.y()) < ratio + 0.5)
            return;
        const QPointF origin = corner + (QPointF(serverOrigin) - corner) / ratio;
        widget->setGeometry(QRect(origin.toPoint(), geometry.size()));
    }

    // Where a native window was made to stand with its frame's corner at a place (Qt asks the
    // manager for north-west gravity then), that place, in device-independent pixels.
    std::optional<QPoint> framePlaceAsked(xcb_window_t id) const
    {
        const sizeHints hints = readSizeHints(QX11Info::connection(), id);
        if (!hints.placed || hints.gravity != XCB_GRAVITY_NORTH_WEST)
            return std::nullopt;
        // The frame's corner: a window made anew while framed (a change of its stacking hint)
        // already has one.
        return widget->pos();
    }

    // A window placed by its frame's corner and then resized before its first mapping (the main
    // window grown to its minimum size by its layout) is handed to the manager with static gravity
    // at that same place: from the resize on, Qt takes the place for the client's. Every manager
    // (openbox, metacity, mutter, xfwm4, icewm) then sets the client where the frame was to stand,
    // the frame higher by its title bar, and that place is saved. Where the server shows the
    // client at the asked corner with a frame around it, under static gravity, the frame is moved
    // to that corner.
    void restoreFramePlace(QWindow *window, xcb_window_t id, QPoint clientOrigin, QPoint askedCorner)
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        const sizeHints hints = readSizeHints(ewmh->connection, id);
        xcb_ewmh_get_extents_reply_t extents;
        if (hints.gravity != XCB_GRAVITY_STATIC ||
            !xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, id), &extents,
                                              nullptr) ||
            (extents.left == 0 && extents.top == 0))
            return;
        const qreal ratio = window->devicePixelRatio();
        const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
        const QPointF asked = corner + (QPointF(askedCorner) - corner) * ratio;
        if (qAbs(asked.x() - clientOrigin.x()) < ratio + 0.5 &&
            qAbs(asked.y() - clientOrigin.y()) < ratio + 0.5)
            widget->move(askedCorner);
    }

    // The left and top of the frame the manager names around a window, none where it names none.
    std::optional<QPoint> frameMargins(xcb_window_t id) const
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        xcb_ewmh_get_extents_reply_t extents;
        if (!ewmh ||
            !xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, id), &extents,
                                              nullptr) ||
            (extents.left == 0 && extents.top == 0))
            return std::nullopt;
        return QPoint(int(extents.left), int(extents.top));
    }

    // A device-independent point on the window's screen in the server's pixels. Qt keeps a screen's
    // corner the same in both and scales from there.
    static QPointF toDevice(const QWindow *window, QPoint point)
    {
        const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
        return corner + (QPointF(point) - corner) * window->devicePixelRatio();
    }

    static QPoint fromDevice(const QWindow *window, QPoint point)
    {
        const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
        return (corner + (QPointF(point) - corner) / window->devicePixelRatio()).toPoint();
    }

    // Puts the frame's corner at a point in the server's pixels through the client's place, which
    // holds where Qt does not have the frame's margins yet.
    void putFrameAt(const QWindow *window, QPointF frameCorner, QPoint margins, QSize size = QSize())
    {
        const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
        const QPointF client =
            corner + (frameCorner + QPointF(margins) - corner) / window->devicePixelRatio();
        widget->setGeometry(QRect(client.toPoint(), size.isValid() ? size : widget->size()));
    }

    // Fluxbox, on a loaded machine, can put the frame of a window it maps at the corner asked for
    // a pixel off, its border's width (a pixel higher, as seen), and that place is saved, so the
    // window creeps a pixel a run. Where the server shows the frame's corner at most a device
    // pixel off the corner asked for, it is put on that corner.
    void placeFrameOnCorner(QWindow *window, xcb_window_t id, QPoint clientOrigin, QPoint askedCorner)
    {
        const std::optional<QPoint> margins = frameMargins(id);
        if (!margins)
            return;
        const QPoint asked = toDevice(window, askedCorner).toPoint();
        const QPoint off = clientOrigin - *margins - asked;
        if (off.isNull() || qAbs(off.x()) > 1 || qAbs(off.y()) > 1)
            return;
        putFrameAt(window, asked, *margins);
    }

    // Hidden and shown again quickly while framed (twenty clicks on its button), a window can come
    // back with its frame where its client area stood before (xfwm4, kwin, fluxbox): lower right
    // by the frame's margins, and that place is then saved. Where the server shows the frame's
    // corner at the client's corner of the last hide, shifted by the frame's extents, the client is
    // put back where that hide left it.
    void placeFrameWhereHidden(QWindow *window, xcb_window_t id, QPoint clientOrigin, QPoint hiddenFrame,
                               QPoint hiddenClient)
    {
        const std::optional<QPoint> margins = frameMargins(id);
        if (!margins || hiddenFrame == hiddenClient)
            return;
        const qreal ratio = window->devicePixelRatio();
        const QPointF shifted = toDevice(window, hiddenClient) - QPointF(clientOrigin - *margins);
        if (qAbs(shifted.x()) >= ratio + 0.5 || qAbs(shifted.y()) >= ratio + 0.5)
            return;
        putFrameAt(window, toDevice(window, hiddenFrame), *margins);
    }

    // Fluxbox, mapping a frameless window anew (each show after a hide), now and then places it as
    // if it had a title bar: the window stands lower than asked by the bar's height, with no frame
    // around it and no frame extents, and that place is then taken and saved. Where the server
    // shows a frameless window straight below where the program showed it, by no more than a
    // title bar, and that place lies within the desktop's work area (no panel keeps the window
    // from it), the window is moved back there once.
    void placeAboveTitleBar(xcb_ewmh_connection_t *ewmh, xcb_window_t id, QPoint serverOrigin, QPoint place)
    {
        QWindow *window = widget->windowHandle();
        const QScreen *screen = window->screen();
        if (!screen || !widget->windowFlags().testFlag(Qt::FramelessWindowHint) ||
            hasFrameExtents(ewmh, id) || !screen->availableGeometry().contains(QRect(place, widget->size())))
            return;
        const qreal ratio = window->devicePixelRatio();
        const QPointF corner = screen->geometry().topLeft();
        const QPointF asked = corner + (QPointF(place) - corner) * ratio;
        const qreal drop = serverOrigin.y() - asked.y();
        if (qAbs(asked.x() - serverOrigin.x()) < ratio + 0.5 && drop >= ratio + 0.5 &&
            drop <= maxTitleBarHeight * ratio)
            widget->move(place);
    }

    // Qt counts a window's place through the frame it had until the server reports a move or a
    // resize; margins that went to nothing it takes from nowhere else. Made frameless, the window
    // is put back through the frame it no longer has, its client area where the client area was
    // (icewm, fluxbox, openbox, kwin keep it there), and Qt's place then stands that far up left of
    // it. Once the server shows it without a frame and with no frame extents, it is moved to where
    // its frame stood, which is its place; the move also makes Qt take the margins anew. A window
    // the program moved meanwhile is left where it was put.
    void placeWithoutFrame(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        const QRect client = widget->geometry();
        if (!framedPlace || client.topLeft() != framedPlace->client)
            return;
        if (hasFrameExtents(ewmh, id))
            return;
        widget->setGeometry(QRect(framedPlace->frame, client.size()));
    }

    // A quick hide and show (each flag change does one) can race the manager's clean-up of the
    // first mapping, which then drops the stay-on-top or stay-on-bottom state Qt had set for the
    // second (openbox, xfwm4); the same state is lost when a frame is taken off. A state the
    // server has lost is asked of the manager again, as Qt asks for it on a mapped window. Not
    // through a flag change: Qt then replaces the native window at its next show, and the widget's
    // own id stays that of the window it destroyed.
    void keepStacking(QWindow *window, const serverWindow &shown)
    {
        const Qt::WindowFlags flags = window->flags();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        static const xcb_atom_t staysOnTop = atomNamed(ewmh->connection, "_NET_WM_STATE_STAYS_ON_TOP");
        xcb_atom_t first, second = XCB_ATOM_NONE;
        if (flags.testFlag(Qt::WindowStaysOnTopHint) && !shown.above) {
            first = ewmh->_NET_WM_STATE_ABOVE;
            second = staysOnTop;
        } else if (flags.testFlag(Qt::WindowStaysOnBottomHint) && !shown.below) {
            first = ewmh->_NET_WM_STATE_BELOW;
        } else {
            return;
        }
        if (stackingAsked++ >= maxStackingRequests)
            return;
        xcb_ewmh_request_change_wm_state(ewmh, QX11Info::appScreen(), xcb_window_t(window->winId()),
                                         XCB_EWMH_WM_STATE_ADD, first, second,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(ewmh->connection);
    }

    // A manager that takes a hide and a show in a row late removes the states of the window as it
    // lets it go, after Qt and the declaration wrote them for the show (openbox and mutter at a
    // display scale, on a loaded machine): an overlay the server shows on a task bar or pager is
    // asked off them again.
    void keepOffLists(QWindow *window, const serverWindow &shown)
    {
        if (!shown.viewable || (shown.skipTaskbar && shown.skipPager) ||
            offListsAsked++ >= maxStackingRequests)
            return;
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        xcb_ewmh_request_change_wm_state(ewmh, QX11Info::appScreen(), xcb_window_t(window->winId()),
                                         XCB_EWMH_WM_STATE_ADD, ewmh->_NET_WM_STATE_SKIP_TASKBAR,
                                         ewmh->_NET_WM_STATE_SKIP_PAGER, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(ewmh->connection);
    }

    // Some managers (xfwm4, metacity) copy no input shape onto the frame they put around a
    // client: where the server shows such a frame taking input around a click-through client,
    // the frame is given the client's empty shape, and its own back once the window takes input
    // again.
    void keepFramesThrough(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        if (!ewmh)
            return;
        xcb_connection_t *connection = ewmh->connection;
        const QVector<xcb_window_t> frames = framesAround(ewmh, id);
        const bool through = clickThrough() && !takesInput(connection, id);
        for (xcb_window_t frame : frames) {
            if (through && takesInput(connection, frame)) {
                xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                     XCB_CLIP_ORDERING_UNSORTED, frame, 0, 0, 0, nullptr);
                if (!shapedFrames.contains(frame))
                    xcb_shape_select_input(connection, frame, 1);
                shapedFrames.insert(frame);
            } else if (!through && shapedFrames.remove(frame)) {
                xcb_shape_select_input(connection, frame, 0);
                xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, frame, 0, 0,
                               XCB_PIXMAP_NONE);
            }
        }
        xcb_flush(connection);
    }

    // Metacity leaves the extents of the frame it had put around a window on it when it maps it
    // again without one; Qt then takes the frame as still there, and the window's place as off by
    // it. Dropped before the window is mapped, the extents are those the manager sets anew, or
    // none.
    void dropStaleFrameExtents(QWindow *window)
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!ewmh)
            return;
        const auto id = xcb_window_t(window->winId());
        if (hasFrameExtents(ewmh, id)) {
            xcb_delete_property(ewmh->connection, id, ewmh->_NET_FRAME_EXTENTS);
            xcb_flush(ewmh->connection);
        }
    }

    // Kwin hides the tool windows of a program that is not active and shows them again when it
    // becomes active. Those mapped while none of the program's windows was active, all but the
    // first of them, it shows then only for a moment: it holds them hidden (iconic, unmapped, with
    // the hidden and skip-taskbar states) while the program is active, and at start-up the
    // overlays show before the main window. The window that replaces such a one after a flag
    // change kwin can map minimised straight away. Either comes back when mapped anew, as a
    // normal window (Qt takes it as minimised), while the program is active. A window the
    // manager hides while another program is active is left to it, and so is one a user can have
    // minimised: hidden without the skip-taskbar state after the server had shown it.
    // Icewm, given hides and shows in a row before its first mapping, can hold a window minimised
    // (iconic, unmapped, hidden, without the skip-taskbar state) that nobody minimised: one the
    // server never showed, which no user can have minimised, is mapped again whatever is active.
    // Answers whether there is nothing more to look for: mapped again, or not shown at all.
    bool showHeldHidden()
    {
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!window || !ewmh || !widget->isVisible())
            return true;
        const auto id = xcb_window_t(window->winId());
        const serverWindow shown = askServer(ewmh, id);
        if (!shown.hidden)
            return false;
        const bool neverShown = id != seenShown;
        if ((neverShown && !shown.skipTaskbar) ||
            ((shown.skipTaskbar || neverShown) && programActive(ewmh))) {
            mapAgain();
            return true;
        }
        return false;
    }

    void lookForHeldHidden(int delayMs = heldHiddenLookDelayMs)
    {
        heldHiddenLooks = 0;
        heldHiddenLook.start(delayMs);
    }

    // Hidden and shown again before the window manager has taken the first mapping (the setters
    // do that several times in a row at start-up), the window can be withdrawn for good: the
    // manager (openbox, icewm) drops the second map request as one for a window already unmapped.
    // A shown window that the server holds withdrawn is therefore mapped once more. A window the
    // manager unmapped itself (another virtual desktop, say) keeps its WM_STATE and is left alone.
    // A window the manager still holds (iconic) is withdrawn first, and mapped once the manager has
    // taken that, as ICCCM asks of a client that maps a window it withdrew: mapped at once, kwin on
    // a loaded machine can take the map request while it still holds the window and withdraw it
    // after, time and again.
    void mapAgain()
    {
        if (remaps >= maxRemaps || withdrawalLook.isActive())
            return;
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (window && ewmh && window->handle()) {
            const auto id = xcb_window_t(window->winId());
            const serverWindow shown = askServer(ewmh, id);
            if (shown.known && !withdrawnOnServer(shown)) {
                withdraw(ewmh, id);
                withdrawalLooks = 0;
                withdrawalLook.start();
                return;
            }
        }
        mapNow();
    }

    void mapWhenWithdrawn()
    {
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!window || !ewmh || !widget->isVisible())
            return;
        const serverWindow shown = askServer(ewmh, xcb_window_t(window->winId()));
        if (shown.known && !withdrawnOnServer(shown) && ++withdrawalLooks < maxWithdrawalLooks) {
            withdrawalLook.start();
            return;
        }
        mapNow();
    }

    // ICCCM 4.1.4: unmapped, and an UnmapNotify sent to the root, which also tells the manager of a
    // window that is unmapped already.
    static void withdraw(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        xcb_connection_t *connection = ewmh->connection;
        const xcb_screen_t *screen = ewmh->screens[QX11Info::appScreen()];
        xcb_unmap_window(connection, id);
        xcb_unmap_notify_event_t event = {};
        event.response_type = XCB_UNMAP_NOTIFY;
        event.event = screen->root;
        event.window = id;
        event.from_configure = 0;
        char message[32] = {};
        static_assert(sizeof(event) <= sizeof(message), "an X event is 32 bytes");
        memcpy(message, &event, sizeof(event));
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, message);
        xcb_flush(connection);
    }

    void mapNow()
    {
        if (remaps++ < maxRemaps) {
            remapping = true;
            widget->hide();
            // Qt maps a window it takes as minimised iconic.
            widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
            widget->show();
            remapping = false;
        }
    }

    QWidget *widget;
    const windowKeeper::fixes fixes;
    QTimer settleLook;
    int switchLooks = 0;
    // Where the frame's corner stood, in the server's pixels, and the client's size, as a frame
    // came or went in place; until the look after it.
    struct frameRecord
    {
        QPoint corner;
        QSize size;
        std::optional<QPoint> lastCorner;
    };
    std::optional<frameRecord> frameSwitch;
    bool movedByClient = false;
    // The window last told its type.
    const QWindow *declaredType = nullptr;
    QTimer withdrawnLook;
    QTimer firstLook;
    QTimer secondLook;
    QTimer heldHiddenLook;
    QTimer withdrawalLook;
    QTimer stackingLook;
    int heldHiddenLooks = 0;
    int withdrawalLooks = 0;
    QSet<xcb_window_t> shapedFrames;
    uint8_t shapeEvents = 0; // the shape extension's first event code
    // Until the first look after the native window's first mapping.
    std::optional<QPoint> askedFrame;
    int remaps = 0;
    int stackingAsked = 0;
    int offListsAsked = 0;
    int framingLooks = 0;
    // The native window last seen shown on the server.
    xcb_window_t seenShown = XCB_WINDOW_NONE;
    bool remapping = false;
    bool mapping = false;
    // The manager gave the native window back to the root and has not been seen to take it on
    // since; it let go of it since the window was last looked at.
    bool handedToRoot = false;
    bool letGo = false;
    // The place of a framed window the program hid, and its client area's then.
    struct framedCorners
    {
        QPoint frame;
        QPoint client;
    };
    std::optional<framedCorners> framedPlace;
    // Where a framed window hidden framed was last hidden, up to the first look after its show.
    std::optional<framedCorners> shownFramed;
    // Where a frameless window was shown, up to the first look after it.
    std::optional<QPoint> shownPlace;
};

} // namespace

namespace {
void switchShown(QWidget *window, Qt::WindowFlags flags)
{
    if (auto *held = window->findChild<QObject *>(keeperName, Qt::FindDirectChildrenOnly))
        static_cast<keeper *>(held)->switchInPlace(flags);
    else
        changeNative(window, flags);
}
} // namespace

void windowKeeper::attach(QWidget *window, fixes wanted)
{
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        new keeper(window, wanted);
}

// ICCCM and EWMH let a manager give every window of a desktop not shown IconicState, which is all
// Qt reads (openbox, fluxbox, mutter, metacity do). What says minimised is _NET_WM_STATE_HIDDEN on a
// window of the desktop shown, or of all of them; a manager that has no HIDDEN is taken at its
// WM_STATE, on the desktop check alone.
bool windowKeeper::minimisedOnShownDesktop(const QWidget *window)
{
    if (!window->isMinimized())
        return false;
    xcb_ewmh_connection_t *ewmh = ewmhConnection();
    const QWindow *handle = window->windowHandle();
    if (!ewmh || !handle)
        return true;
    const auto id = xcb_window_t(handle->winId());
    const int screen = QX11Info::appScreen();
    const xcb_get_property_cookie_t supportedAsked = xcb_ewmh_get_supported(ewmh, screen);
    const xcb_get_property_cookie_t stateAsked = xcb_ewmh_get_wm_state(ewmh, id);
    const xcb_get_property_cookie_t desktopAsked = xcb_ewmh_get_wm_desktop(ewmh, id);
    const xcb_get_property_cookie_t currentAsked = xcb_ewmh_get_current_desktop(ewmh, screen);

    bool hidden = true;
    xcb_ewmh_get_atoms_reply_t supported;
    if (xcb_ewmh_get_supported_reply(ewmh, supportedAsked, &supported, nullptr)) {
        if (listHolds(supported, ewmh->_NET_WM_STATE_HIDDEN)) {
            xcb_ewmh_get_atoms_reply_t state;
            const bool stateRead = xcb_ewmh_get_wm_state_reply(ewmh, stateAsked, &state, nullptr);
            hidden = stateRead && listHolds(state, ewmh->_NET_WM_STATE_HIDDEN);
            if (stateRead)
                xcb_ewmh_get_atoms_reply_wipe(&state);
        } else {
            xcb_discard_reply(ewmh->connection, stateAsked.sequence);
        }
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    } else {
        xcb_discard_reply(ewmh->connection, stateAsked.sequence);
    }

    uint32_t desktop = 0, current = 0;
    const bool desktopKnown = xcb_ewmh_get_wm_desktop_reply(ewmh, desktopAsked, &desktop, nullptr);
    const bool currentKnown = xcb_ewmh_get_current_desktop_reply(ewmh, currentAsked, &current, nullptr);
    const bool onShownDesktop =
        !desktopKnown || !currentKnown || desktop == allDesktops || desktop == current;
    return hidden && onShownDesktop;
}

int windowKeeper::minimiseSettleMs()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ? minimiseSettleDelayMs : 0;
}

#else

namespace {
void switchShown(QWidget *window, Qt::WindowFlags flags)
{
    changeNative(window, flags);
}
} // namespace

void windowKeeper::attach(QWidget *, fixes) {}

int windowKeeper::minimiseSettleMs()
{
    return 0;
}

bool windowKeeper::minimisedOnShownDesktop(const QWidget *window)
{
    return window->isMinimized();
}

#endif
