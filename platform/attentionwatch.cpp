/*
 * Asks the X11 window manager to take the demands-attention state off watched windows each time it
 * shows up, up to a limit. A single watcher owns a separate xcb connection and a thread that
 * blocks on its events. Callers reach that thread only through client messages sent to an unmapped
 * window, so the removal counts belong to the thread alone and need no lock. Built without
 * TARNWICK_X11, the call does nothing.
 */
#include "platform/attentionwatch.h"

#ifdef TARNWICK_X11

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

// Removals a map at most: a manager that keeps marking the window is not answered without end.
constexpr int maxRemovals = 5;

class watcher
{
public:
    // Built on the first call and destroyed at program exit. If the connection or the atoms fail,
    // the null result is kept and no later call tries again.
    static watcher *instance()
    {
        static const std::unique_ptr<watcher> one = [] {
            std::unique_ptr<watcher> made(new watcher);
            if (!made->ready)
                made.reset();
            return made;
        }();
        return one.get();
    }

    // The order matters: the message wakes the thread from its blocking wait, the join waits for
    // it to leave run, and only then may the atoms and the connection it uses go away.
    ~watcher()
    {
        if (thread.joinable()) {
            tell(XCB_WINDOW_NONE);
            thread.join();
        }
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(connection);
    }

    // The window's changes are heard on this connection from now on; its states as they stand
    // are read on the thread, after the selection has reached the server.
    void watch(xcb_window_t window)
    {
        // Property changes report the two state properties, structure changes the window's
        // destruction. X keeps event masks per client, so this selection leaves the one made by
        // the window's own toolkit connection untouched.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        tell(window);
    }

private:
    watcher() : connection(xcb_connect(nullptr, &screenNumber))
    {
        if (xcb_connection_has_error(connection))
            return;
        xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection, &ewmh);
        if (!xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr))
            return;
        ready = true;
        // Never mapped: only the messages from the GUI thread reach it.
        inbox = xcb_generate_id(connection);
        xcb_create_window(connection, 0, inbox, ewmh.screens[screenNumber]->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(connection);
        // Started last, because run reads inbox, ewmh and connection from its first steps on.
        thread = std::thread([this] { run(); });
    }

    // A window to watch, or none to stop; sent to the window's creator, this connection.
    void tell(xcb_window_t window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = inbox;
        message.type = XCB_ATOM_WINDOW;
        message.data.data32[0] = window;
        xcb_send_event(connection, 0, inbox, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
    }

    // Ends on the message carrying no window, or when xcb_wait_for_event returns null because the
    // connection broke.
    void run()
    {
        xcb_intern_atom_reply_t *named =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 8, "WM_STATE"), nullptr);
        const xcb_atom_t wmState = named ? named->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(named);
        // Removals since the window's last change of WM_STATE, a map or a withdrawal.
        QHash<xcb_window_t, int> removals;
        while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&free)> held(event, &free);
            // The top bit marks events made by xcb_send_event, as those from tell are: 161 & 0x7f
            // gives 33, XCB_CLIENT_MESSAGE.
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->window != inbox)
                    break;
                const xcb_window_t window = message->data.data32[0];
                if (window == XCB_WINDOW_NONE)
                    return;
                removals[window] = 0;
                dropAttention(window, removals[window]);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                // Asked before the lookups below, since operator[] would insert an entry for a
                // window not yet announced.
                if (!removals.contains(property->window))
                    break;
                if (property->atom == wmState)
                    removals[property->window] = 0;
                else if (property->atom == ewmh._NET_WM_STATE && property->state == XCB_PROPERTY_NEW_VALUE)
                    dropAttention(property->window, removals[property->window]);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                removals.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
                break;
            }
        }
    }

    // The removal changes the property again and so leads back here, but the state is then found
    // unmarked and costs no count.
    void dropAttention(xcb_window_t window, int &count)
    {
        xcb_ewmh_get_atoms_reply_t states;
        if (!xcb_ewmh_get_wm_state_reply(&ewmh, xcb_ewmh_get_wm_state(&ewmh, window), &states, nullptr))
            return;
        const bool marked =
            std::find(states.atoms, states.atoms + states.atoms_len, ewmh._NET_WM_STATE_DEMANDS_ATTENTION) !=
            states.atoms + states.atoms_len;
        // The atoms lie in the reply's memory, so the search has to be finished before this frees
        // it.
        xcb_ewmh_get_atoms_reply_wipe(&states);
        // Counts 0 to 4 let a request through; the sixth mark finds 5 and is left standing until
        // the count is reset.
        if (!marked || count++ >= maxRemovals)
            return;
        xcb_ewmh_request_change_wm_state(&ewmh, screenNumber, window, XCB_EWMH_WM_STATE_REMOVE,
                                         ewmh._NET_WM_STATE_DEMANDS_ATTENTION, XCB_ATOM_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        // Without the flush the request could sit in the output buffer while the thread goes back
        // to waiting.
        xcb_flush(connection);
    }

    // Has to stay declared before connection: members are initialized in this order, and a later 0
    // would overwrite the screen that xcb_connect stores here.
    int screenNumber = 0;
    xcb_connection_t *connection;
    xcb_ewmh_connection_t ewmh = {};
    bool ready = false;
    xcb_window_t inbox = XCB_WINDOW_NONE;
    std::thread thread;
};

} // namespace

void attentionWatch::watch(uint32_t window)
{
    if (watcher *one = watcher::instance())
        one->watch(window);
}

#else

void attentionWatch::watch(uint32_t) {}

#endif
