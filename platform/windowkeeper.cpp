#include "platform/windowkeeper.h"
#include "platform/attentionwatch.h"

#include <QWidget>
#include <QWindow>

namespace {

// Qt's xcb platform destroys a native window and makes a new one at its next show after any
// change of these two: the stacking is asked of the manager by the keeper instead, and the native
// window keeps them as it was made, without either.
constexpr Qt::WindowFlags stackingHints = Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint;

// The widget's record first, which windowFlags() reads; then the native window, whose platform
// tells the manager of the change.
void changeNative(QWidget *window, Qt::WindowFlags flags, Qt::WindowFlags kept = {})
{
    window->overrideWindowFlags(flags);
    QWindow *handle = window->windowHandle();
    handle->setFlags((flags & ~kept) | (handle->flags() & kept));
}

bool hasNative(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return window->testAttribute(Qt::WA_WState_Created) && handle && handle->handle();
}

} // namespace

// On the native window the widget has, of the same type. One not made yet, or a change of type,
// takes the flags as QWidget::setWindowFlags sets them; so does a hidden window no keeper holds.
void windowKeeper::setFlags(QWidget *window, Qt::WindowFlags flags)
{
    if (window->windowFlags() == flags)
        return;
    if (window->isWindow() && hasNative(window) && !((window->windowFlags() ^ flags) & Qt::WindowType_Mask)) {
        if (windowKeeper *keeper = of(window))
            return keeper->change(flags);
        if (window->isVisible())
            return changeNative(window, flags);
    }
    window->setWindowFlags(flags);
}

windowKeeper::windowKeeper(QWidget *window) : QObject(window) {}

windowKeeper *windowKeeper::of(const QWidget *window)
{
    return window->findChild<windowKeeper *>(QString(), Qt::FindDirectChildrenOnly);
}

void windowKeeper::makeNative(QWidget *window)
{
    if (!window->isWindow() || hasNative(window) || !of(window))
        return;
    const Qt::WindowFlags asked = window->windowFlags();
    window->overrideWindowFlags(asked & ~stackingHints);
    window->winId();
    window->overrideWindowFlags(asked);
}

#ifdef TARNWICK_X11

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointF>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <QX11Info>
#include <QtPlatformHeaders/QXcbWindowFunctions>

#include <algorithm>
#include <cstring>
#include <optional>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

// A manager frames, places and states a window in a burst of events: the keeper looks once the
// server has been quiet about the window this long.
constexpr int settleMs = 50;
// A window the program shows that is still withdrawn this long after the server last said anything
// of it will not be mapped by the manager.
constexpr int droppedMapMs = 400;
// Requests of one kind per show or switch, and looks at a window still being framed: a manager that
// refuses one is not pushed without end.
constexpr int maxRequests = 5;
constexpr int maxLooks = 20;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

// Qt's own connection to the X server, with the EWMH atoms interned on it, to ask the server what
// a window looks like there rather than what Qt has made of the events it got.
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
    return std::find(list.atoms, list.atoms + list.atoms_len, atom) != list.atoms + list.atoms_len;
}

// What the X server holds of a window, in the server's pixels.
struct serverWindow
{
    bool known = false;
    bool viewable = false;
    // No frame holds it, whatever extents were left on it.
    bool atRoot = false;
    // WM_STATE's first field: 0 withdrawn or none, 1 normal, 3 iconic.
    uint32_t wmState = 0;
    QPoint origin;
    QSize size;
    // The frame's left and top as the manager names them, and as they hold: none at the root.
    QPoint extents;
    QPoint margins;
    QVector<xcb_atom_t> states;

    QPoint frameCorner() const { return origin - margins; }
};

serverWindow askServer(xcb_ewmh_connection_t *ewmh, xcb_window_t window)
{
    xcb_connection_t *connection = ewmh->connection;
    static const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");
    const auto attributesAsked = xcb_get_window_attributes(connection, window);
    const auto geometryAsked = xcb_get_geometry(connection, window);
    const auto stateAsked = xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    const auto netStateAsked = xcb_ewmh_get_wm_state(ewmh, window);
    const auto extentsAsked = xcb_ewmh_get_frame_extents(ewmh, window);
    const auto treeAsked = xcb_query_tree(connection, window);

    serverWindow answer;
    auto *attributes = xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    auto *geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
    auto *state = xcb_get_property_reply(connection, stateAsked, nullptr);
    xcb_ewmh_get_atoms_reply_t netState;
    if (xcb_ewmh_get_wm_state_reply(ewmh, netStateAsked, &netState, nullptr)) {
        answer.states = QVector<xcb_atom_t>(netState.atoms, netState.atoms + netState.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&netState);
    }
    xcb_ewmh_get_extents_reply_t extents;
    if (xcb_ewmh_get_frame_extents_reply(ewmh, extentsAsked, &extents, nullptr))
        answer.extents = QPoint(int(extents.left), int(extents.top));
    auto *tree = xcb_query_tree_reply(connection, treeAsked, nullptr);
    if (attributes && geometry && state && tree) {
        auto *origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
        if (origin) {
            answer.known = true;
            answer.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            answer.atRoot = tree->parent == geometry->root;
            if (state->type != XCB_NONE && xcb_get_property_value_length(state) >= 4)
                answer.wmState = *static_cast<const uint32_t *>(xcb_get_property_value(state));
            answer.origin = QPoint(origin->dst_x, origin->dst_y);
            answer.size = QSize(geometry->width, geometry->height);
            answer.margins = answer.atRoot ? QPoint() : answer.extents;
        }
        free(origin);
    }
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
    QVector<xcb_window_t> frames;
    xcb_ewmh_get_windows_reply_t roots;
    const bool anyRoots = xcb_ewmh_get_virtual_roots_reply(
        ewmh, xcb_ewmh_get_virtual_roots(ewmh, QX11Info::appScreen()), &roots, nullptr);
    for (int depth = 0; depth < 8; ++depth) {
        auto *tree =
            xcb_query_tree_reply(ewmh->connection, xcb_query_tree(ewmh->connection, window), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root ||
            (anyRoots && std::find(roots.windows, roots.windows + roots.windows_len, parent) !=
                             roots.windows + roots.windows_len))
            break;
        frames.append(parent);
        window = parent;
    }
    if (anyRoots)
        xcb_ewmh_get_windows_reply_wipe(&roots);
    return frames;
}

// A frame still being made can stand at the screen's corner a pixel wide while the client already
// shows inside it: placed, the outermost frame holds the client.
bool framePlaced(xcb_ewmh_connection_t *ewmh, xcb_window_t window)
{
    const QVector<xcb_window_t> frames = framesAround(ewmh, window);
    if (frames.isEmpty())
        return true;
    xcb_connection_t *connection = ewmh->connection;
    auto *frame = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frames.last()), nullptr);
    auto *client = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    bool placed = true;
    if (frame && client)
        placed = frame->width + 2 * frame->border_width >= client->width &&
                 frame->height + 2 * frame->border_width >= client->height;
    free(frame);
    free(client);
    return placed;
}

// Whether a window takes pointer input anywhere: its input shape is not empty.
bool takesInput(xcb_connection_t *connection, xcb_window_t window)
{
    auto *shape = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
    const bool takes = !shape || shape->rectangles_len > 0;
    free(shape);
    return takes;
}

// Qt keeps a screen's corner the same in its own pixels and the server's, and scales from there.
QPoint toDevice(const QWindow *window, QPoint point)
{
    const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
    return (corner + (QPointF(point) - corner) * window->devicePixelRatio()).toPoint();
}

QPoint fromDevice(const QWindow *window, QPoint point)
{
    const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
    return (corner + (QPointF(point) - corner) / window->devicePixelRatio()).toPoint();
}

// ICCCM and EWMH let a manager give every window of a desktop not shown IconicState, which is all
// Qt reads (openbox, fluxbox, mutter, metacity do). What says minimised is _NET_WM_STATE_HIDDEN on a
// window of the desktop shown, or of all of them; a manager that has no HIDDEN is taken at its
// WM_STATE, on the desktop check alone.
bool minimisedOnShownDesktop(const QWidget *window)
{
    if (!window->isMinimized())
        return false;
    xcb_ewmh_connection_t *ewmh = ewmhConnection();
    const QWindow *handle = window->windowHandle();
    if (!ewmh || !handle)
        return true;
    const auto id = xcb_window_t(handle->winId());
    const int screen = QX11Info::appScreen();
    const auto supportedAsked = xcb_ewmh_get_supported(ewmh, screen);
    const auto desktopAsked = xcb_ewmh_get_wm_desktop(ewmh, id);
    const auto currentAsked = xcb_ewmh_get_current_desktop(ewmh, screen);

    bool hidden = true;
    xcb_ewmh_get_atoms_reply_t supported;
    if (xcb_ewmh_get_supported_reply(ewmh, supportedAsked, &supported, nullptr)) {
        if (listHolds(supported, ewmh->_NET_WM_STATE_HIDDEN))
            hidden = askServer(ewmh, id).states.contains(ewmh->_NET_WM_STATE_HIDDEN);
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }
    uint32_t desktop = 0, current = 0;
    const bool desktopKnown = xcb_ewmh_get_wm_desktop_reply(ewmh, desktopAsked, &desktop, nullptr);
    const bool currentKnown = xcb_ewmh_get_current_desktop_reply(ewmh, currentAsked, &current, nullptr);
    return hidden && (!desktopKnown || !currentKnown || desktop == allDesktops || desktop == current);
}

// One top-level widget's keeper. What the program asked for is the widget's own state (shown, its
// flags) and, from a show or a frame switch up to the look that holds it, the record below of
// where the frame's corner is to stand. Every word of the server about the window restarts one
// settle timer; once the server is quiet, one look compares and puts right.
class keeper : public windowKeeper, public QAbstractNativeEventFilter
{
public:
    keeper(QWidget *window, windowKeeper::role kind)
        : windowKeeper(window), widget(window), isOverlay(kind == windowKeeper::overlay)
    {
        widget->installEventFilter(this);
        // Shown with no user time of its own, so no manager hands it the focus the game has.
        if (isOverlay)
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
        if (const auto *shape = xcb_get_extension_data(QX11Info::connection(), &xcb_shape_id))
            shapeEvents = shape->present ? shape->first_event : 0;
        settle.setSingleShot(true);
        connect(&settle, &QTimer::timeout, this, [this] { look(); });
        // The current desktop is the root's, whose changes Qt may not have asked to hear of.
        xcb_connection_t *connection = QX11Info::connection();
        const auto root = xcb_window_t(QX11Info::appRootWindow());
        if (auto *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, root), nullptr)) {
            const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            if (mask != attributes->your_event_mask)
                xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
            free(attributes);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~keeper() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        const QWindow *window = widget->windowHandle();
        if (eventType != "xcb_generic_event_t" || !ewmh || !window || !window->handle() ||
            !widget->isVisible())
            return false;
        static const xcb_atom_t wmState = atomNamed(ewmh->connection, "WM_STATE");
        const auto id = xcb_window_t(window->winId());
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        switch (kind) {
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            // The three name the window in the same place.
            if (reinterpret_cast<const xcb_map_notify_event_t *>(event)->window != id)
                return false;
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (reparent->window != id)
                return false;
            handedToRoot = reparent->parent == xcb_window_t(QX11Info::appRootWindow());
            placing = placing || !handedToRoot;
            // Metacity maps the frame before Qt hears of it: a click-through window's frame is seen
            // to at once, not at the look (clicksThroughAsSoonAsFramed).
            keepFramesThrough(ewmh, id);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (whenMinimised && ((property->window == id &&
                                   (property->atom == wmState || property->atom == ewmh->_NET_WM_STATE)) ||
                                  property->atom == ewmh->_NET_CURRENT_DESKTOP))
                answerMinimiseSoon();
            if (property->window != id)
                return false;
            if (isOverlay && property->atom == ewmh->_NET_WM_WINDOW_TYPE &&
                property->state == XCB_PROPERTY_NEW_VALUE)
                dropBorderlessType(ewmh->connection, id);
            if (property->atom != wmState && property->atom != ewmh->_NET_WM_STATE &&
                property->atom != ewmh->_NET_FRAME_EXTENTS)
                return false;
            break;
        }
        default: {
            // Metacity sets a frame's input shape anew after it has mapped it
            // (clicksThroughAsSoonAsFramed).
            const auto *shape = reinterpret_cast<const xcb_shape_notify_event_t *>(event);
            if (shapeEvents && kind == shapeEvents + XCB_SHAPE_NOTIFY &&
                shape->shape_kind == XCB_SHAPE_SK_INPUT && shapedFrames.contains(shape->affected_window))
                keepFramesThrough(ewmh, id);
            return false;
        }
        }
        quiet.start();
        settle.start(settleMs);
        return false;
    }

    void awaitMinimise(std::function<void()> then) override
    {
        whenMinimised = std::move(then);
        answerMinimiseSoon();
    }

    // The manager sets the window's states and names the new desktop in one go: they are read
    // once the notifications that came with the one at hand have been seen too.
    void answerMinimiseSoon()
    {
        QMetaObject::invokeMethod(
            this, [this] { answerMinimise(); }, Qt::QueuedConnection);
    }

    void answerMinimise()
    {
        if (!widget->isMinimized())
            whenMinimised = nullptr;
        if (!whenMinimised || !minimisedOnShownDesktop(widget))
            return;
        const std::function<void()> then = std::move(whenMinimised);
        whenMinimised = nullptr;
        then();
    }

    // The flags of a window that has its native window, changed on it. The stacking is asked
    // of the manager here, or said as a hidden window shows. On a shown window a frame that comes
    // or goes is to leave the frame's corner and the client's size as the server has them now.
    void change(Qt::WindowFlags flags) override
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!widget->isVisible() || !ewmh) {
            changeNative(widget, flags, stackingHints);
            return;
        }
        const auto id = xcb_window_t(widget->windowHandle()->winId());
        if ((widget->windowFlags() ^ flags).testFlag(Qt::FramelessWindowHint)) {
            const serverWindow shown = askServer(ewmh, id);
            if (!asked && shown.known && shown.viewable)
                asked = record{shown.frameCorner(), widget->size(), false, std::nullopt};
            if (asked)
                asked->frameSwitch = true;
        }
        // Qt asks a mapped window's stacking anew from its own flags at every change, which have
        // none: the stacking asked follows.
        changeNative(widget, flags, stackingHints);
        askStacking(ewmh, id);
        requests = {};
        placing = true;
        looks = 0;
        quiet.start();
        settle.start(settleMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget)
            return false;
        // A manager letting go of a hidden window reports the client where it left it, which Qt
        // takes for the window's place: a move() the program made before that report came is
        // kept from it (openbox, mutter: shownAgainWhereItStood).
        if (event->spontaneous()) {
            if (event->type() == QEvent::Move && !widget->isVisible() && widget->windowHandle()) {
                const auto *moved = static_cast<QMoveEvent *>(event);
                if (moved->oldPos() != clientAtHide)
                    shownAt = toDevice(widget->windowHandle(), moved->oldPos() - marginsAtHide);
                clientAtHide = moved->pos();
            }
            return false;
        }
        if (event->type() == QEvent::Show) {
            // The native window exists by the time the widget is told it shows, unmapped.
            QWindow *window = widget->windowHandle();
            if (window)
                declare(window);
            xcb_ewmh_connection_t *ewmh = ewmhConnection();
            if (window && ewmh) {
                const auto id = xcb_window_t(window->winId());
                if (widget->windowFlags().testFlag(Qt::FramelessWindowHint))
                    dropFrameExtents(ewmh, id);
                keepFramesThrough(ewmh, id);
            }
            if (!remapping)
                remaps = 0;
            requests = {};
            placing = true;
            looks = 0;
            // Placed by the program, the window's place is its frame's corner, as move() and the
            // stored places give it. Shown again where it was hidden, it goes back to the corner the
            // server had then: Qt's own idea of it can have moved with the frame the manager took
            // away, and mutter and metacity would then map the window at the top of the screen
            // (framelessOffAndOn, twenty hides and shows of a framed overlay).
            asked.reset();
            const bool back = shownAt && widget->geometry().topLeft() == clientAtHide;
            if (window && back)
                window->setFramePosition(fromDevice(window, *shownAt));
            if (window && (back || widget->testAttribute(Qt::WA_Moved)))
                asked = record{back ? *shownAt : toDevice(window, widget->pos()), widget->size(), false,
                               std::nullopt};
            quiet.start();
            settle.start(droppedMapMs);
        } else if (event->type() == QEvent::Hide) {
            // Where the program still wants it, over where the server last had the frame's corner.
            if (asked)
                shownAt = asked->corner;
            clientAtHide = widget->geometry().topLeft();
            marginsAtHide = clientAtHide - widget->pos();
            asked.reset();
            settle.stop();
        }
        return false;
    }

private:
    bool clickThrough() const { return widget->windowFlags().testFlag(Qt::WindowTransparentForInput); }

    // Kwin hides the utility windows of a program that is not active, the type Qt gives a tool
    // window, and task bars and pagers list every window not asked to be left off. So an overlay
    // is a normal window to the manager, and off both lists, said before the window is mapped,
    // while the manager reads them. Qt keeps the type with the window; the states a manager drops
    // with a withdrawal, so they are said at every show, with the stacking asked, which Qt's own
    // states at the map leave as it is (floatsOverAnotherProgram, oneNativeWindowForLife, and the
    // desktop runs beside a game).
    void declare(QWindow *window)
    {
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!ewmh || window->isExposed())
            return;
        if (isOverlay)
            QXcbWindowFunctions::setWmWindowType(window, QXcbWindowFunctions::Normal);
        const auto id = xcb_window_t(window->winId());
        if (isOverlay) {
            dropBorderlessType(ewmh->connection, id);
            attentionWatch::watch(id);
        }
        const stacking wanted = stackingAsked(ewmh);
        QVector<xcb_atom_t> atoms = askServer(ewmh, id).states;
        for (xcb_atom_t state : {ewmh->_NET_WM_STATE_ABOVE, ewmh->_NET_WM_STATE_BELOW, staysOnTop(ewmh)})
            atoms.removeAll(state);
        QVector<xcb_atom_t> added{wanted.add[0], wanted.add[1]};
        if (isOverlay)
            added << ewmh->_NET_WM_STATE_SKIP_TASKBAR << ewmh->_NET_WM_STATE_SKIP_PAGER;
        for (xcb_atom_t state : added)
            if (state != XCB_ATOM_NONE && !atoms.contains(state))
                atoms.append(state);
        xcb_ewmh_set_wm_state(ewmh, id, uint32_t(atoms.size()), atoms.data());
        xcb_flush(ewmh->connection);
    }

    static xcb_atom_t staysOnTop(xcb_ewmh_connection_t *ewmh)
    {
        static const xcb_atom_t atom = atomNamed(ewmh->connection, "_NET_WM_STATE_STAYS_ON_TOP");
        return atom;
    }

    // The states the window's stacking flags stand for, as Qt names them, and the ones taken off.
    struct stacking
    {
        xcb_atom_t add[2];
        xcb_atom_t remove[2];
    };
    stacking stackingAsked(xcb_ewmh_connection_t *ewmh) const
    {
        const xcb_atom_t above[2] = {ewmh->_NET_WM_STATE_ABOVE, staysOnTop(ewmh)};
        const xcb_atom_t below[2] = {ewmh->_NET_WM_STATE_BELOW, XCB_ATOM_NONE};
        const Qt::WindowFlags flags = widget->windowFlags();
        if (flags.testFlag(Qt::WindowStaysOnTopHint))
            return {{above[0], above[1]}, {below[0], below[1]}};
        if (flags.testFlag(Qt::WindowStaysOnBottomHint))
            return {{below[0], below[1]}, {above[0], above[1]}};
        return {{XCB_ATOM_NONE, XCB_ATOM_NONE}, {ewmh->_NET_WM_STATE_ABOVE, ewmh->_NET_WM_STATE_BELOW}};
    }

    // Of a window the manager holds, as a message: the opposite state taken off first, since
    // xfwm4 refuses to put a window above while it is below (switchedInPlace).
    void askStacking(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        const stacking wanted = stackingAsked(ewmh);
        xcb_ewmh_request_change_wm_state(ewmh, QX11Info::appScreen(), id, XCB_EWMH_WM_STATE_REMOVE,
                                         wanted.remove[0], wanted.remove[1],
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        if (wanted.add[0] != XCB_ATOM_NONE)
            xcb_ewmh_request_change_wm_state(ewmh, QX11Info::appScreen(), id, XCB_EWMH_WM_STATE_ADD,
                                             wanted.add[0], wanted.add[1],
                                             XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(ewmh->connection);
    }

    // Qt adds KDE's borderless type to a frameless window's types, and kwin, reading it when it
    // takes the window on, then puts no frame on it for as long as it holds it, whatever its
    // Motif hints say later: an overlay framed in place would stay bare. The Motif hints alone
    // say frameless, to every manager; the type is taken out each time Qt writes it
    // (switchedInPlace and framelessOffAndOn under kwin).
    static void dropBorderlessType(xcb_connection_t *connection, xcb_window_t id)
    {
        static const xcb_atom_t types = atomNamed(connection, "_NET_WM_WINDOW_TYPE");
        static const xcb_atom_t borderless = atomNamed(connection, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE");
        auto *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, types, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            QVector<xcb_atom_t> kept(atoms, atoms + xcb_get_property_value_length(reply) / 4);
            if (kept.removeAll(borderless)) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, types, XCB_ATOM_ATOM, 32,
                                    uint32_t(kept.size()), kept.constData());
                xcb_flush(connection);
            }
        }
        free(reply);
    }

    // Metacity and mutter take a frame away and leave its extents on the window, which Qt would
    // go on counting the window's place through, at once and when it maps the window again
    // without a frame (placeKeptThroughChanges, switchedInPlace, framelessOffAndOn).
    static void dropFrameExtents(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        xcb_delete_property(ewmh->connection, id, ewmh->_NET_FRAME_EXTENTS);
        xcb_flush(ewmh->connection);
    }

    // Once the server is quiet: what it shows against what the program asked for.
    void look()
    {
        QWindow *window = widget->windowHandle();
        xcb_ewmh_connection_t *ewmh = ewmhConnection();
        if (!window || !window->handle() || !ewmh || !widget->isVisible())
            return;
        const auto id = xcb_window_t(window->winId());
        const serverWindow shown = askServer(ewmh, id);
        if (!shown.known)
            return;
        if (!shown.viewable) {
            // Shown for the program and withdrawn on the server: the manager dropped the map
            // request (openbox and icewm, given a hide and a show before they took the first:
            // shownAfterChangesInARow), or let go of the window and left it unmapped in NormalState
            // at the root (fluxbox, taking a hide and a show late: windowLetGoByTheManager). Iconic
            // is the manager's own: minimised, or another desktop.
            if (shown.wmState != 0 && !(shown.wmState == 1 && shown.atRoot && handedToRoot))
                return;
            if (quiet.elapsed() < droppedMapMs)
                settle.start(int(droppedMapMs - quiet.elapsed()));
            else
                mapAgain();
            return;
        }
        handedToRoot = false;
        if (shown.atRoot && !shown.extents.isNull() && looks++ < maxLooks) {
            dropFrameExtents(ewmh, id);
            settle.start(settleMs);
            return;
        }
        if (asked && putBack(window, ewmh, id, shown))
            return;
        if ((!shown.atRoot || widget->windowFlags().testFlag(Qt::FramelessWindowHint)))
            shownAt = shown.frameCorner();
        if (placing &&
            (correctPlace(window, ewmh->connection, id, shown) || requests.correction++ >= maxRequests))
            placing = false;
        keepStates(ewmh, id, shown);
        keepFramesThrough(ewmh, id);
    }

    // Where the program put the frame's corner is where it stands, at the look after a show or a
    // frame switch; from then on a place is the manager's or the user's. Put right: the client
    // placed at the frame's corner (every manager, when Qt hands it a window resized after its
    // place was set, with static gravity); a frameless window mapped a title bar lower (fluxbox);
    // a frame a pixel off its corner (fluxbox, loaded); a frame where the client stood before a
    // quick hide and show (xfwm4, kwin, fluxbox); the client kept where it was as a frame comes or
    // goes, and mutter's client shrunk or grown by the title bar (placeKeptThroughChanges,
    // framelessOffAndOn, framelessAfterClosedByItsFrame). A place the manager keeps the window from
    // (outside the work area) is its own. Answers whether the window was moved.
    bool putBack(QWindow *window, xcb_ewmh_connection_t *ewmh, xcb_window_t id, const serverWindow &shown)
    {
        const bool frameless = widget->windowFlags().testFlag(Qt::FramelessWindowHint);
        const bool framing = asked->frameSwitch && shown.margins.isNull() != frameless;
        if ((framing || !framePlaced(ewmh, id)) && looks++ < maxLooks) {
            settle.start(settleMs);
            return true;
        }
        const QPoint corner = shown.frameCorner();
        // A move that left the frame where it was is not made again.
        const bool cornerMoved = asked->lastCorner != corner;
        asked->lastCorner = corner;
        const QSize size = asked->frameSwitch ? asked->size : widget->size();
        const QScreen *screen = window->screen();
        const bool allowed =
            asked->frameSwitch ||
            (screen && screen->availableGeometry().contains(
                           QRect(fromDevice(window, asked->corner), widget->frameGeometry().size())));
        if ((corner != asked->corner || widget->size() != size) && cornerMoved && allowed &&
            requests.place++ < maxRequests) {
            // By the client's corner in the server's pixels, which Qt's cannot name at every
            // display scale; openbox would also take a frame's corner asked where the client
            // stands for an old fault of other programs and leave the window there.
            widget->resize(size);
            moveClient(ewmh, id, asked->corner + shown.margins);
            settle.start(settleMs);
            return true;
        }
        // Qt reads the frame's margins anew only as the window moves.
        QMoveEvent moved(window->position(), window->position());
        QCoreApplication::sendEvent(window, &moved);
        asked.reset();
        return false;
    }

    // Static gravity: the client's own corner, wherever the frame then goes.
    static void moveClient(xcb_ewmh_connection_t *ewmh, xcb_window_t id, QPoint client)
    {
        xcb_ewmh_request_moveresize_window(ewmh, QX11Info::appScreen(), id, XCB_GRAVITY_STATIC,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL,
                                           xcb_ewmh_moveresize_window_opt_flags_t(
                                               XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y),
                                           uint32_t(client.x()), uint32_t(client.y()), 0, 0);
        xcb_flush(ewmh->connection);
    }

    // Qt reads a window's place from the first ConfigureNotify, which can fall between the manager
    // reparenting the window and moving the frame into place (openbox, icewm): menus would open
    // away from their buttons and the wrong place be saved. Where Qt has it wrong, it is set to
    // where the server has it, which the manager confirms. Only after a show, a switch or a new
    // frame: a restore or a desktop switch moves nothing, and openbox animates a restore by
    // moving the frame through places the window never stands at (placeAgreesWithServer,
    // overlaysFollowARealMinimise). Answers whether Qt had it right.
    bool correctPlace(const QWindow *window, xcb_connection_t *connection, xcb_window_t id,
                      const serverWindow &shown)
    {
        const qreal ratio = window->devicePixelRatio();
        const QRect geometry = widget->geometry();
        const QPoint expected = toDevice(window, geometry.topLeft());
        if (qAbs(expected.x() - shown.origin.x()) < ratio + 0.5 &&
            qAbs(expected.y() - shown.origin.y()) < ratio + 0.5)
            return true;
        // As a manager reports a window it did not move: Qt takes the place as it stands, to the
        // server's pixel, and no request goes to the manager.
        xcb_configure_notify_event_t notify = {};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = notify.window = id;
        notify.x = int16_t(shown.origin.x());
        notify.y = int16_t(shown.origin.y());
        notify.width = uint16_t(shown.size.width());
        notify.height = uint16_t(shown.size.height());
        xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&notify));
        xcb_flush(connection);
        return false;
    }

    // The states asked of the manager that the server shows it lost or added: stacking dropped as a
    // frame is taken off, by a manager that takes a window on anew (fluxbox); an overlay's skip
    // states dropped by a late withdrawal (openbox and mutter at a display scale); the attention
    // mark kwin, mutter, metacity and marco put on a window mapped while another program has the
    // focus (lostStackingAskedForAgain, windowLetGoByTheManager, floatsOverAnotherProgram).
    void keepStates(xcb_ewmh_connection_t *ewmh, xcb_window_t id, const serverWindow &shown)
    {
        // A request made again only while the manager keeps refusing it.
        const auto keep = [&](int &count, bool wrong, xcb_ewmh_wm_state_action_t action, xcb_atom_t first,
                              xcb_atom_t second) {
            if (!wrong)
                count = 0;
            else if (count++ < maxRequests)
                xcb_ewmh_request_change_wm_state(ewmh, QX11Info::appScreen(), id, action, first, second,
                                                 XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        };
        const auto holds = [&](xcb_atom_t state) { return shown.states.contains(state); };
        const stacking wanted = stackingAsked(ewmh);
        const bool stackingWrong =
            wanted.add[0] != XCB_ATOM_NONE && (!holds(wanted.add[0]) || holds(wanted.remove[0]));
        if (!stackingWrong)
            requests.stacking = 0;
        else if (requests.stacking++ < maxRequests)
            askStacking(ewmh, id);
        if (isOverlay) {
            keep(requests.lists,
                 !holds(ewmh->_NET_WM_STATE_SKIP_TASKBAR) || !holds(ewmh->_NET_WM_STATE_SKIP_PAGER),
                 XCB_EWMH_WM_STATE_ADD, ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER);
            keep(requests.attention, holds(ewmh->_NET_WM_STATE_DEMANDS_ATTENTION), XCB_EWMH_WM_STATE_REMOVE,
                 ewmh->_NET_WM_STATE_DEMANDS_ATTENTION, XCB_ATOM_NONE);
        }
        xcb_flush(ewmh->connection);
    }

    static void emptyInputShape(xcb_connection_t *connection, xcb_window_t window)
    {
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             window, 0, 0, 0, nullptr);
    }

    // Click-through is an empty input shape on the client, which Qt gives it. Some managers copy
    // none onto the frame they put around it (xfwm4, metacity), and openbox takes none at mapping:
    // a frame taking input around a click-through client is given the empty shape, and its own
    // back once the window takes input again (clicksAfterFlagChanges, clicksThroughAsSoonAsFramed,
    // virtualRootKeepsItsInput).
    void keepFramesThrough(xcb_ewmh_connection_t *ewmh, xcb_window_t id)
    {
        xcb_connection_t *connection = ewmh->connection;
        const bool through = clickThrough();
        if (!through && shapedFrames.isEmpty())
            return;
        for (xcb_window_t frame : framesAround(ewmh, id)) {
            if (through && takesInput(connection, frame)) {
                emptyInputShape(connection, frame);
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

    // A window withdrawn for good while the program has it shown is shown again, through Qt, which
    // says its states anew; a few times a show at most.
    void mapAgain()
    {
        if (remaps++ >= maxRequests)
            return;
        remapping = true;
        widget->hide();
        // Qt maps a window it takes as minimised iconic.
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        widget->show();
        remapping = false;
    }

    QWidget *widget;
    const bool isOverlay;
    QTimer settle;
    // Since the server last said anything of the window.
    QElapsedTimer quiet;
    struct record
    {
        // Where the frame's corner is to stand, in the server's pixels, and the client's size.
        QPoint corner;
        QSize size;
        bool frameSwitch = false;
        std::optional<QPoint> lastCorner;
    };
    std::optional<record> asked;
    struct
    {
        int place = 0, correction = 0, stacking = 0, lists = 0, attention = 0;
    } requests;
    int looks = 0;
    int remaps = 0;
    bool remapping = false;
    // The manager gave the window back to the root since the window was last seen shown.
    bool handedToRoot = false;
    // The frame's corner as the server last showed it or as the program asked for it when it hid
    // the window; the client's place in Qt's pixels since the hide, as far as the program moved
    // it, and the frame's margins then.
    std::optional<QPoint> shownAt;
    QPoint clientAtHide, marginsAtHide;
    // Qt's idea of the window's place is to be checked once the server is quiet.
    bool placing = false;
    QSet<xcb_window_t> shapedFrames;
    uint8_t shapeEvents = 0;
    // What the program does once the window is minimised on the desktop shown.
    std::function<void()> whenMinimised;
};

} // namespace

void windowKeeper::attach(QWidget *window, role kind)
{
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        new keeper(window, kind);
}

void windowKeeper::whenMinimisedOnShownDesktop(QWidget *window, std::function<void()> then)
{
    if (windowKeeper *keeper = of(window))
        keeper->awaitMinimise(std::move(then));
    else if (window->isMinimized())
        then();
}

QString windowKeeper::managerName()
{
    xcb_ewmh_connection_t *ewmh = ewmhConnection();
    if (!ewmh)
        return QString();
    xcb_window_t check = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, xcb_window_t(QX11Info::appRootWindow())), &check,
            nullptr))
        return QString();
    xcb_ewmh_get_utf8_strings_reply_t name;
    if (!xcb_ewmh_get_wm_name_reply(ewmh, xcb_ewmh_get_wm_name(ewmh, check), &name, nullptr))
        return QString();
    const QString answer = QString::fromUtf8(name.strings, int(name.strings_len));
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    return answer;
}

#else

void windowKeeper::attach(QWidget *, role) {}

void windowKeeper::whenMinimisedOnShownDesktop(QWidget *window, std::function<void()> then)
{
    if (window->isMinimized())
        then();
}

QString windowKeeper::managerName()
{
    return QString();
}

#endif
