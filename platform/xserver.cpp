/*
 * Asks the X server about windows and the frames around them over Qt's own connection, and sends
 * it, or the window manager through it, the changes wanted. A question blocks until its reply is
 * in and frees the reply before returning; a change is queued without waiting to see whether it
 * took effect. The atom table from ewmh() is made once and used unchecked by many functions here,
 * so they need a session where it is not null. Reads of states and of enclosing frames are shared:
 * ask, setStates and hiddenOnShownDesktop build on states, framePlaced and keepFramesInput on
 * frames.
 */
#ifdef TARNWICK_X11

#include "platform/xserver.h"

#include <QPointF>
#include <QScreen>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cstring>

#include <xcb/shape.h>

namespace xserver {

namespace {

xcb_connection_t *connection()
{
    return QX11Info::connection();
}

// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

template <typename List, typename Item> bool holds(const List *begin, int count, Item item)
{
    return std::find(begin, begin + count, item) != begin + count;
}

} // namespace

xcb_ewmh_connection_t *ewmh()
{
    if (!QX11Info::isPlatformX11() || !connection())
        return nullptr;
    static xcb_ewmh_connection_t ewmh;
    // Runs once, on the first call that finds X11. A failure is remembered too, so every later
    // call then gives null without asking again.
    static const bool ready = [] {
        xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection(), &ewmh);
        return xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
    }();
    return ready ? &ewmh : nullptr;
}

// Waits for a round trip on each call, so ask keeps its result in a static. The 0 has the server
// create a name it does not know yet; XCB_ATOM_NONE therefore means that the request failed.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The atoms are copied out because the list points into the reply that the wipe frees. A window
// without states and a failed read both give an empty list.
QVector<xcb_atom_t> states(xcb_window_t id)
{
    QVector<xcb_atom_t> answer;
    xcb_ewmh_get_atoms_reply_t list;
    if (xcb_ewmh_get_wm_state_reply(ewmh(), xcb_ewmh_get_wm_state(ewmh(), id), &list, nullptr)) {
        answer = QVector<xcb_atom_t>(list.atoms, list.atoms + list.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&list);
    }
    return answer;
}

window ask(xcb_window_t id)
{
    static const xcb_atom_t wmState = atom("WM_STATE");
    // The requests go out together before any reply is read, which spares a round trip for each.
    // Only the translation to root coordinates has to wait, since it needs the root from the
    // geometry reply.
    const auto attributesAsked = xcb_get_window_attributes(connection(), id);
    const auto geometryAsked = xcb_get_geometry(connection(), id);
    const auto stateAsked = xcb_get_property(connection(), 0, id, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    const auto extentsAsked = xcb_ewmh_get_frame_extents(ewmh(), id);
    const auto treeAsked = xcb_query_tree(connection(), id);

    window answer;
    answer.states = states(id);
    auto *attributes = xcb_get_window_attributes_reply(connection(), attributesAsked, nullptr);
    auto *geometry = xcb_get_geometry_reply(connection(), geometryAsked, nullptr);
    auto *state = xcb_get_property_reply(connection(), stateAsked, nullptr);
    xcb_ewmh_get_extents_reply_t extents;
    if (xcb_ewmh_get_frame_extents_reply(ewmh(), extentsAsked, &extents, nullptr))
        answer.extents = QPoint(int(extents.left), int(extents.top));
    auto *tree = xcb_query_tree_reply(connection(), treeAsked, nullptr);
    // `known` is set only when all of these replies and the translated origin arrived, as a window
    // can vanish between requests. States and extents may be filled in even when `known` is false.
    if (attributes && geometry && state && tree) {
        auto *origin = xcb_translate_coordinates_reply(
            connection(), xcb_translate_coordinates(connection(), id, geometry->root, 0, 0), nullptr);
        if (origin) {
            answer.known = true;
            answer.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            answer.atRoot = tree->parent == geometry->root;
            // A window without the property answers with type none and no bytes, which leaves
            // wmState at 0. The length is in bytes, so 4 is one whole 32-bit field.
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

// A desktop with virtual roots (_NET_VIRTUAL_ROOTS) parents the frames in a window that covers the
// whole screen; the walk stops below it, since that root is nobody's frame.
QVector<xcb_window_t> frames(xcb_window_t id)
{
    QVector<xcb_window_t> frames;
    xcb_ewmh_get_windows_reply_t roots;
    const bool anyRoots = xcb_ewmh_get_virtual_roots_reply(
        ewmh(), xcb_ewmh_get_virtual_roots(ewmh(), QX11Info::appScreen()), &roots, nullptr);
    // Each round asks for the parent of the last window found. For a client in A, A in F and F in
    // the root, the rounds append A, then F, then stop, so last() is the outermost frame. The walk
    // gives up after 8 levels, and a failed query returns what was found so far.
    for (int depth = 0; depth < 8; ++depth) {
        auto *tree = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), id), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root ||
            (anyRoots && holds(roots.windows, int(roots.windows_len), parent)))
            break;
        frames.append(parent);
        id = parent;
    }
    // Wiped only after the walk, because roots.windows points into this reply and is searched in
    // every round.
    if (anyRoots)
        xcb_ewmh_get_windows_reply_wipe(&roots);
    return frames;
}

// Compares sizes only, not positions. A window without frames counts as placed, and so does one
// whose geometry cannot be read. A frame 1 wide with no border around a client 400 wide gives 1 <
// 400, so not yet placed.
bool framePlaced(xcb_window_t id)
{
    const QVector<xcb_window_t> around = frames(id);
    if (around.isEmpty())
        return true;
    auto *frame =
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), around.last()), nullptr);
    auto *client = xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), id), nullptr);
    // X reports a width without the border, so the border is added once for each side.
    const bool placed = !frame || !client ||
                        (frame->width + 2 * frame->border_width >= client->width &&
                         frame->height + 2 * frame->border_width >= client->height);
    free(frame);
    free(client);
    return placed;
}

namespace {

bool takesInput(xcb_window_t id)
{
    auto *shape = xcb_shape_get_rectangles_reply(
        connection(), xcb_shape_get_rectangles(connection(), id, XCB_SHAPE_SK_INPUT), nullptr);
    // An input shape without rectangles lets the pointer through. A failed read counts as taking
    // input.
    const bool takes = !shape || shape->rectangles_len > 0;
    free(shape);
    return takes;
}

// Told of the frame's shape while it has none, to give it none again after the manager's own.
void setInputShape(xcb_window_t id, bool none)
{
    // Setting zero rectangles makes the input region empty, while a mask of none removes the
    // region and brings back the default one. The two are opposites, not the same request.
    if (none)
        xcb_shape_rectangles(connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             id, 0, 0, 0, nullptr);
    else
        xcb_shape_mask(connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
    // Selected after the change, so the first emptying sends this client no notice of itself. A
    // later emptying does, but takesInput then finds nothing left and keepFramesInput does not
    // repeat it.
    xcb_shape_select_input(connection(), id, none);
}

} // namespace

// A frame that already took no input is neither changed nor recorded, so turning input back on
// restores only frames emptied here. Repeating a call with the same `input` changes nothing unless
// a frame's shape or the frames themselves have changed.
void keepFramesInput(xcb_window_t id, bool input, QSet<xcb_window_t> &shaped)
{
    for (xcb_window_t frame : frames(id)) {
        if (!input && takesInput(frame)) {
            setInputShape(frame, true);
            shaped.insert(frame);
        } else if (input && shaped.remove(frame)) {
            setInputShape(frame, false);
        }
    }
    xcb_flush(connection());
}

xcb_window_t inputShaped(const xcb_generic_event_t *event)
{
    static const uint8_t base = [] {
        const auto *shape = xcb_get_extension_data(connection(), &xcb_shape_id);
        return shape && shape->present ? shape->first_event : 0;
    }();
    // Only the pointer is converted here; the shape fields are read after the type has matched.
    // The mask strips the bit that marks events sent by a client. A base of 0 means no shape
    // extension, and must not match, since errors arrive with type 0.
    const auto *shape = reinterpret_cast<const xcb_shape_notify_event_t *>(event);
    return base && (event->response_type & 0x7f) == base + XCB_SHAPE_NOTIFY &&
                   shape->shape_kind == XCB_SHAPE_SK_INPUT
               ? shape->affected_window
               : xcb_window_t(XCB_WINDOW_NONE);
}

// With a screen corner at 1920,0 and a ratio of 2, the point 2020,50 becomes 1920 + 100 * 2, 0 +
// 50 * 2, that is 2120,100.
QPoint toServer(const QWindow *window, QPoint point)
{
    const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
    return (corner + (QPointF(point) - corner) * window->devicePixelRatio()).toPoint();
}

// Rounds to whole pixels, so a trip there and back can shift a place: at ratio 1.5 from corner 0,
// server pixel 151 becomes 101, which toServer turns into 152.
QPoint fromServer(const QWindow *window, QPoint point)
{
    const QPointF corner = window->screen() ? QPointF(window->screen()->geometry().topLeft()) : QPointF();
    return (corner + (QPointF(point) - corner) / window->devicePixelRatio()).toPoint();
}

// `place` is in the server's pixels and root coordinates, as a manager's own synthetic notice
// would be.
void reportPlace(xcb_window_t id, QRect place)
{
    xcb_configure_notify_event_t notify = {};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = notify.window = id;
    notify.x = int16_t(place.x());
    notify.y = int16_t(place.y());
    notify.width = uint16_t(place.width());
    notify.height = uint16_t(place.height());
    xcb_send_event(connection(), 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(connection());
}

void requestStates(xcb_window_t id, xcb_ewmh_wm_state_action_t action, xcb_atom_t first, xcb_atom_t second)
{
    xcb_ewmh_request_change_wm_state(ewmh(), QX11Info::appScreen(), id, action, first, second,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    xcb_flush(connection());
}

void moveResize(xcb_window_t id, QPoint client, QSize size)
{
    auto flags = int(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y);
    // The default size is -1x-1 and not valid, so the width and height flags stay off and the
    // zeros passed below are ignored. Negative corners survive the unsigned cast, as the message
    // carries the same 32 bits.
    if (size.isValid())
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
    xcb_ewmh_request_moveresize_window(
        ewmh(), QX11Info::appScreen(), id, XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL,
        xcb_ewmh_moveresize_window_opt_flags_t(flags), uint32_t(client.x()), uint32_t(client.y()),
        uint32_t(qMax(0, size.width())), uint32_t(qMax(0, size.height())));
    xcb_flush(connection());
}

void setStates(xcb_window_t id, const QVector<xcb_atom_t> &out, const QVector<xcb_atom_t> &in)
{
    // Reads, edits and replaces the whole list. With A and B held, A out and B and C in, the
    // result is B, C. An atom in both lists ends up set, because removal comes first.
    QVector<xcb_atom_t> kept = states(id);
    for (xcb_atom_t state : out)
        kept.removeAll(state);
    for (xcb_atom_t state : in)
        if (state != XCB_ATOM_NONE && !kept.contains(state))
            kept.append(state);
    xcb_ewmh_set_wm_state(ewmh(), id, uint32_t(kept.size()), kept.data());
    xcb_flush(connection());
}

void dropProperty(xcb_window_t id, xcb_atom_t property)
{
    xcb_delete_property(connection(), id, property);
    xcb_flush(connection());
}

void dropFromList(xcb_window_t id, xcb_atom_t property, xcb_atom_t atom)
{
    auto *reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, id, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    // A missing property has format 0 and is left alone. Writing only when the atom was found
    // avoids a needless property notification.
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        QVector<xcb_atom_t> kept(atoms, atoms + xcb_get_property_value_length(reply) / 4);
        if (kept.removeAll(atom)) {
            xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                                uint32_t(kept.size()), kept.constData());
            xcb_flush(connection());
        }
    }
    free(reply);
}

void hearRoot()
{
    const auto root = xcb_window_t(QX11Info::appRootWindow());
    if (auto *attributes = xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), root), nullptr)) {
        // The server keeps one mask per client and replaces it whole. Qt shares this connection,
        // so its own selections have to be carried over or it would stop hearing those events.
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (mask != attributes->your_event_mask)
            xcb_change_window_attributes(connection(), root, XCB_CW_EVENT_MASK, &mask);
        free(attributes);
    }
}

bool hiddenOnShownDesktop(xcb_window_t id)
{
    const int screen = QX11Info::appScreen();
    const auto supportedAsked = xcb_ewmh_get_supported(ewmh(), screen);
    const auto desktopAsked = xcb_ewmh_get_wm_desktop(ewmh(), id);
    const auto currentAsked = xcb_ewmh_get_current_desktop(ewmh(), screen);
    // Stays true where the manager does not list the hidden state as supported, leaving the
    // desktops alone to decide.
    bool hidden = true;
    xcb_ewmh_get_atoms_reply_t supported;
    if (xcb_ewmh_get_supported_reply(ewmh(), supportedAsked, &supported, nullptr)) {
        if (holds(supported.atoms, int(supported.atoms_len), ewmh()->_NET_WM_STATE_HIDDEN))
            hidden = states(id).contains(ewmh()->_NET_WM_STATE_HIDDEN);
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }
    uint32_t desktop = 0, current = 0;
    const bool desktopKnown = xcb_ewmh_get_wm_desktop_reply(ewmh(), desktopAsked, &desktop, nullptr);
    const bool currentKnown = xcb_ewmh_get_current_desktop_reply(ewmh(), currentAsked, &current, nullptr);
    // An unknown desktop on either side does not rule the window out. A hidden window on desktop 1
    // while 0 is shown gives false.
    return hidden && (!desktopKnown || !currentKnown || desktop == allDesktops || desktop == current);
}

QString managerName()
{
    xcb_window_t check = XCB_WINDOW_NONE;
    if (!ewmh() ||
        !xcb_ewmh_get_supporting_wm_check_reply(
            ewmh(), xcb_ewmh_get_supporting_wm_check(ewmh(), xcb_window_t(QX11Info::appRootWindow())), &check,
            nullptr))
        return QString();
    xcb_ewmh_get_utf8_strings_reply_t name;
    if (!xcb_ewmh_get_wm_name_reply(ewmh(), xcb_ewmh_get_wm_name(ewmh(), check), &name, nullptr))
        return QString();
    // The string in the reply has no terminating zero, so its length is passed, and it is
    // converted before the wipe frees it.
    const QString answer = QString::fromUtf8(name.strings, int(name.strings_len));
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    return answer;
}

} // namespace xserver

#endif
