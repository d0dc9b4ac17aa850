#ifndef XSERVER_H
#define XSERVER_H

// What the X server holds of a window, read and asked on Qt's own connection rather than taken from
// what Qt has made of the events it got: the keeper's words to the server, in the protocol's terms.
// Built only where the X libraries are found.

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVector>

class QWindow;

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace xserver {

// Qt's connection with the EWMH atoms interned on it; none off X11.
xcb_ewmh_connection_t *ewmh();
xcb_atom_t atom(const char *name);

// A window as the server has it, in the server's pixels.
struct window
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
window ask(xcb_window_t id);
QVector<xcb_atom_t> states(xcb_window_t id);

// The windows a manager has put around a client, from its parent up to the root's child, and
// whether the outermost of them holds the client yet: a frame still being made can stand at the
// screen's corner a pixel wide while the client already shows inside it.
QVector<xcb_window_t> frames(xcb_window_t id);
bool framePlaced(xcb_window_t id);

// The frames around a window given no pointer input where they take some, while the window takes
// none; their own input shape back once it does. `shaped` holds the frames given none.
void keepFramesInput(xcb_window_t id, bool input, QSet<xcb_window_t> &shaped);
// The window whose input shape an event says changed, or none.
xcb_window_t inputShaped(const xcb_generic_event_t *event);

// Qt's pixels and the server's: Qt keeps a screen's corner the same in both, and scales from there.
QPoint toServer(const QWindow *window, QPoint point);
QPoint fromServer(const QWindow *window, QPoint point);
// Tells a window's own client of its place as a manager reports a window it did not move: Qt takes
// the place as it stands, to the server's pixel, and no request goes to the manager.
void reportPlace(xcb_window_t id, QRect place);

// Messages to the manager about a window it holds.
void requestStates(xcb_window_t id, xcb_ewmh_wm_state_action_t action, xcb_atom_t first,
                   xcb_atom_t second = XCB_ATOM_NONE);
// The client's own corner (static gravity), and its size where one is given.
void moveResize(xcb_window_t id, QPoint client, QSize size = QSize());

// The states of a window not mapped: these out, those in, the others as they were.
void setStates(xcb_window_t id, const QVector<xcb_atom_t> &out, const QVector<xcb_atom_t> &in);
void dropProperty(xcb_window_t id, xcb_atom_t property);
// Takes one atom out of a list of atoms a window holds.
void dropFromList(xcb_window_t id, xcb_atom_t property, xcb_atom_t atom);
// Notifications of the root's properties (the current desktop), which Qt may not have asked for.
void hearRoot();

// Minimised, as opposed to iconic on another desktop: _NET_WM_STATE_HIDDEN where the manager has
// it, on the desktop shown or on all of them.
bool hiddenOnShownDesktop(xcb_window_t id);

// _NET_WM_NAME of the manager's check window, empty where none says.
QString managerName();

} // namespace xserver

#endif
