#!/usr/bin/env python3
"""The real program with five overlays stored shown (two click-through, all on top), under the
window manager this X server runs, beside a game: another program's window, there before ours.
After start and after every switch to another desktop and back each overlay is shown, normal, in
place, the same window and asks for no attention, and none of them shows on the other desktop.
From its first show each overlay stays Normal for ten seconds on end. With the game made active,
3 s and 10 s on, after a real click into it and back from a desktop switch, every overlay is
shown above the game, off the task bar and pager and asks for no attention, and the click leaves
the game active. A real minimise of the main window hides the overlays and a restore brings them
back in the windows they started with; watched from the moment the manager holds it, no overlay window is ever listed
on a task bar or pager or left asking for attention. At close every stored place is unchanged. With --runs N the program is started N times on
the file it wrote itself."""
import os
import re
import sys
import threading
import time

from tarnwick_e2e import XServer, run

# Within the screen at a display scale of 1.5 too: 1280 by 720 of Qt's pixels.
MAIN = "40,40,600,340"
OVERLAYS = {
    "COMBATWINDOWSETTINGS": ("680,40,480,260", "0"),
    "MAPWINDOWSETTINGS": ("780,340,420,300", "0"),
    "STATSWINDOWSETTINGS": ("40,420,300,260", "1"),
    "EXPWINDOWSETTINGS": ("360,420,400,160", "1"),
    "CLOCKWINDOWSETTINGS": ("360,600,400,100", "0"),
}
SCALE = float(os.environ.get("QT_SCALE_FACTOR", "1") or 1)
# The stand-in for the game: an ordinary framed window that takes the focus, under the overlays.
GAME = ["xmessage", "-title", "Game", "-geometry", "1860x980+20+20", "-buttons", "",
        "-xrm", "*input: True", "the game"]
# How long from its first show an overlay must stay Normal.
FIRST_SECONDS = 10.0
# Lines of the chat log the program finds at start, as many as a long day gives.
BACKLOG = 150000
# How long an attention mark may be seen on end: a manager takes some milliseconds to follow the
# program's request to take it off, and a loaded one a tenth of a second and more, longer still
# with two desktop runs side by side on two cores. A program that answered the mark only once
# start-up left it free kept it 0.6 to 1.5 s here; test_hudwindow_x11's attentionGoneWhileBusy
# times the mark itself against a busy program.
MARK_SECONDS = 0.6


def runs_wanted():
    if "--runs" in sys.argv:
        at = sys.argv.index("--runs")
        count = int(sys.argv[at + 1])
        del sys.argv[at:at + 2]
        return count
    return 1


RUNS = runs_wanted()


def device(place):
    """A stored x,y in the server's pixels."""
    x, y = (int(v) for v in place.split(",")[:2])
    return round(x * SCALE), round(y * SCALE)


def stored_places(text):
    places = {}
    for key in ["MAINWINDOWSETTINGS"] + list(OVERLAYS):
        m = re.search(r"^%s=\[(-?\d+,-?\d+,\d+,\d+)," % key, text, re.M)
        places[key] = m.group(1) if m else None
    return places


class server:
    """What the X server holds of a window."""

    def __init__(self, s, wid):
        info = s.x("xwininfo", "-id", str(wid))
        self.viewable = "IsViewable" in info
        ax = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
        ay = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
        self.origin = (int(ax.group(1)), int(ay.group(1))) if ax and ay else None
        props = s.x("xprop", "-id", str(wid), "WM_STATE", "_NET_WM_STATE", "_NET_FRAME_EXTENTS", "_NET_WM_DESKTOP",
                    "_NET_WM_WINDOW_TYPE")
        state = re.search(r"window state: (\w+)", props)
        self.wm_state = state.group(1) if state else "None"
        net = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", props)
        self.net_state = net.group(1) if net else ""
        ext = re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)", props)
        desktop = re.search(r"_NET_WM_DESKTOP\(CARDINAL\) = (\d+)", props)
        self.desktop = int(desktop.group(1)) if desktop else None
        kind = re.search(r"_NET_WM_WINDOW_TYPE\(ATOM\) = (.*)", props)
        self.kind = kind.group(1) if kind else "none"
        self.extents = tuple(int(v) for v in ext.groups()) if ext else (0, 0, 0, 0)
        w = re.search(r"Width:\s+(\d+)", info)
        h = re.search(r"Height:\s+(\d+)", info)
        self.size = (int(w.group(1)), int(h.group(1))) if w and h else (0, 0)

    def shows(self, desktop=0):
        # Some managers leave the windows of a desktop not shown mapped, iconic or not.
        return (self.viewable and self.wm_state == "Normal" and
                self.desktop in (None, desktop, 0xFFFFFFFF))

    def frame_origin(self):
        return (self.origin[0] - self.extents[0], self.origin[1] - self.extents[2]) if self.origin else None

    def frame_rect(self):
        """x, y, width, height of the window with its frame, in the server's pixels."""
        x, y = self.frame_origin() or (0, 0)
        e = self.extents
        return x, y, self.size[0] + e[0] + e[1], self.size[1] + e[2] + e[3]


def near(a, b, slack=2):
    return a is not None and b is not None and abs(a[0] - b[0]) <= slack and abs(a[1] - b[1]) <= slack


def wait_steady(probe, ready, timeout=15.0, hold=2.0):
    """Polls until probe() has given one same answer that ready() takes for `hold` seconds on
    end, and returns it; at the timeout, the last answer. A state is judged once it holds: at
    start-up on a loaded machine kwin shows tool windows and takes them away again a second later,
    before the program maps them once more, and what comes undone shortly after is caught too."""
    end = time.time() + timeout
    last, since = probe(), time.time()
    while time.time() < end:
        if ready(last) and time.time() - since >= hold:
            return last
        time.sleep(0.2)
        now = probe()
        if now != last or not ready(now):
            last, since = now, time.time()
    return last


def find_overlays(s):
    """The overlay window standing at each stored place, by its settings key."""
    found = {}
    for wid in s.x("xdotool", "search", "--name", "^Form$").split():
        shown = server(s, int(wid))
        for key, (place, _) in OVERLAYS.items():
            if shown.shows() and near(shown.origin, device(place)):
                found[key] = int(wid)
    return found


def check_shown(s, when, main, overlays):
    for key, wid in overlays.items():
        shown = server(s, wid)
        s.check(shown.shows() and "HIDDEN" not in shown.net_state,
                "%s: %s is shown and normal (%s, %s)" % (when, key, shown.wm_state, shown.net_state))
        s.check("DEMANDS_ATTENTION" not in shown.net_state, "%s: %s asks for no attention" % (when, key))
        s.check(near(shown.origin, device(OVERLAYS[key][0])),
                "%s: %s stands at its place (%r)" % (when, key, shown.origin))
        s.check("ABOVE" in shown.net_state, "%s: %s stays on top" % (when, key))
    frame = server(s, main).frame_origin()
    s.check(near(frame, device(MAIN)), "%s: the main window's frame stands at its place (%r)" % (when, frame))


class FirstShows(threading.Thread):
    """Reads the WM_STATE and _NET_WM_STATE of every overlay window every 100 ms from the program's
    start on, until halted, each from the moment the manager holds it (on its client list): the
    windows seen, when each was first Normal, and every look at which a window the manager holds
    (Normal or Iconic) was not off the task bar and pager or asked for attention. A manager that
    hides a tool window it has just shown, and shows it again a moment later, is seen only this
    way: a look now and then finds it shown both times."""

    def __init__(self, limit=300.0):
        super().__init__(daemon=True)
        self.limit = limit
        self.changes = {}  # window -> [(seconds since start, state)], one entry per change
        self.first = {}  # window -> seconds since start of its first Normal
        self.first_place = {}  # window -> x, y, width, height at its first Normal
        self.listed = {}  # window -> [(seconds since start, what was wrong)]
        self.marked = {}  # window -> {number of a look that found it asking for attention: seconds since start}
        self.watched = 0.0
        self.error = None
        self.halt = threading.Event()

    def run(self):
        try:
            x, start = XServer(), time.time()
            skips = [x.atom("_NET_WM_STATE_SKIP_TASKBAR"), x.atom("_NET_WM_STATE_SKIP_PAGER")]
            attention = x.atom("_NET_WM_STATE_DEMANDS_ATTENTION")
            try:
                look = 0
                while not self.halt.is_set() and self.watched < self.limit:
                    now = time.time() - start
                    look += 1
                    # What task bars and pagers list: the windows the manager holds. The overlays
                    # among them are found by name at each look, which a walk of the whole tree of
                    # windows would make too slow on a loaded machine to see how long a state lasts.
                    managed = set(x.prop(x.root, "_NET_CLIENT_LIST") or [])
                    found = {wid for wid in managed if wid not in self.changes and x.prop(wid, "WM_NAME") == b"Form"}
                    for wid in found | set(self.changes):
                        state = x.wm_state(wid)
                        seen = self.changes.setdefault(wid, [])
                        if not seen or seen[-1][1] != state:
                            seen.append((now, state))
                        if state == "Normal" and wid not in self.first:
                            self.first[wid] = now
                            self.first_place[wid] = x.place(wid)
                        states = x.prop(wid, "_NET_WM_STATE") or []
                        wrong = [what for what, bad in (("on a task bar or pager", not all(a in states for a in skips)),
                                                        ("demands attention", attention in states)) if bad]
                        # A window being let go stays Normal on the list a moment after the
                        # manager has taken all its states away (openbox at a display scale); a
                        # new window is caught by the windows the overlays started with.
                        if wid in managed and state in ("Normal", "Iconic") and states and wrong:
                            self.listed.setdefault(wid, []).append((now, " and ".join(wrong)))
                            if attention in states:
                                self.marked.setdefault(wid, {})[look] = now
                    self.watched = now
                    time.sleep(0.1)
            finally:
                x.close()
        except Exception as e:  # reported by the check that reads the result
            self.error = e

    def marked_on_end(self, wid):
        """For each run of looks in a row that found the window asking for attention, the seconds
        from the first of them to the last."""
        marked, spans = self.marked.get(wid, {}), []
        for look in sorted(marked):
            if look - 1 in marked:
                spans[-1] = marked[look] - first
            else:
                first = marked[look]
                spans.append(0.0)
        return spans

    def sequence(self, wid):
        return ", ".join("%s %.1fs" % (state, t) for t, state in self.changes.get(wid, []))

    def flickers(self, wid):
        """Whether the window left Normal within FIRST_SECONDS of its first show."""
        first = self.first[wid]
        return any(state != "Normal" for t, state in self.changes[wid] if first < t <= first + FIRST_SECONDS)


def check_watched(s, when, watch, overlays):
    """Every overlay window the manager was seen to hold is one the program started with, and
    none of them was ever listed on a task bar or pager or asked for attention."""
    names = {wid: key for key, wid in overlays.items()}
    s.check(watch.error is None, "%s: the windows were watched (%s)" % (when, watch.error or "no error"))
    for wid in sorted(watch.first):
        label = names.get(wid) or earlier_window(wid, watch.first_place.get(wid))
        s.check(wid in names, "%s: %s is one of the windows the overlays started with (WM_STATE seen, "
                "seconds after start: %s)" % (when, label, watch.sequence(wid)))
    for wid, looks in sorted(watch.listed.items()):
        label = names.get(wid) or earlier_window(wid, watch.first_place.get(wid))
        # Kwin and mutter mark a window they map beside another program's active one as asking for
        # attention, and the program takes it off as soon as the server shows it, busy starting up
        # or not: a look may find the mark just after a map, the first one too, but looks in a row
        # find it no longer than the manager takes to follow the request.
        listed = [(t, what) for t, what in looks if what != "demands attention"]
        lasting = [t for t in watch.marked_on_end(wid) if t > MARK_SECONDS]
        if len(listed) < len(looks):
            print("      %s: %s asked for attention at %d looks (%s)"
                  % (when, label, len(looks) - len(listed), ", ".join("%.1f s" % t for t, _ in looks)))
        s.check(not listed and not lasting, "%s: %s is never listed, nor left asking for attention (%d looks listed, "
                "the mark seen on end for more than %.1f s %d times; the first look at %.1f s: %s)"
                % (when, label, len(listed), MARK_SECONDS, len(lasting), looks[0][0], looks[0][1]))


def earlier_window(wid, place):
    """Names a window shown once and not found at the end, by the stored place it stood at."""
    for key, (stored, _) in OVERLAYS.items():
        if place and near(place[:2], device(stored)):
            return "%s's window 0x%x shown first (later another window took its place)" % (key, wid)
    return "the overlay window 0x%x, first shown at %r and gone since" % (wid, place)


def check_first_shows(s, number, watch, overlays):
    names = {wid: key for key, wid in overlays.items()}
    for key in OVERLAYS:
        wid = overlays.get(key)
        if wid not in watch.first:
            s.check(False, "run %d: %s was seen Normal within %.0f s of the start (%s)"
                    % (number, key, watch.watched, watch.sequence(wid) if wid else "not found"))
    # A window shown and then replaced or taken away counts too: for the user an overlay blinked.
    for wid in sorted(watch.first):
        first = watch.first[wid]
        label = names.get(wid) or earlier_window(wid, watch.first_place.get(wid))
        s.check(watch.watched - first >= FIRST_SECONDS - 0.5,
                "run %d: %s was watched %.0f s from its first show (%.1f s)"
                % (number, label, FIRST_SECONDS, watch.watched - first))
        s.check(not watch.flickers(wid), "run %d: %s stays Normal for %.0f s from its first show at %.1f s "
                "(WM_STATE seen, seconds after start: %s)" % (number, label, FIRST_SECONDS, first,
                                                              watch.sequence(wid)))


def above_game(x, wid, game):
    """Whether the window stands above the game, by the manager's stacking list where it lists
    both and by the server's order of frames, and what was read."""
    seen, ok = [], True
    stacking = x.stacking()
    if wid in stacking and game in stacking:
        a, b = stacking.index(wid), stacking.index(game)
        ok = ok and a > b
        seen.append("_NET_CLIENT_LIST_STACKING from the bottom: it %d, the game %d of %d" % (a, b, len(stacking)))
    frames, mine, theirs = x.root_children(), x.top_level(wid), x.top_level(game)
    if mine in frames and theirs in frames:
        a, b = frames.index(mine), frames.index(theirs)
        ok = ok and a > b
        seen.append("frames under the root from the bottom: its 0x%x %d, the game's 0x%x %d of %d"
                    % (mine, a, theirs, b, len(frames)))
    else:
        ok = False
        seen.append("no frame under the root for it (0x%x) or the game (0x%x)" % (mine or 0, theirs or 0))
    return ok, "; ".join(seen)


def check_over_game(s, x, when, overlays, game):
    for key, wid in overlays.items():
        shown = server(s, wid)
        s.check(shown.viewable and shown.wm_state == "Normal", "%s: %s is shown (viewable %s, WM_STATE %s)"
                % (when, key, shown.viewable, shown.wm_state))
        ok, seen = above_game(x, wid, game)
        s.check(ok, "%s: %s stands above the game (%s)" % (when, key, seen))
        s.check("_NET_WM_STATE_SKIP_TASKBAR" in shown.net_state and "_NET_WM_STATE_SKIP_PAGER" in shown.net_state,
                "%s: %s is off the task bar and pager (_NET_WM_STATE: %s; _NET_WM_WINDOW_TYPE: %s)"
                % (when, key, shown.net_state or "none", shown.kind))
        s.check("DEMANDS_ATTENTION" not in shown.net_state, "%s: %s asks for no attention (_NET_WM_STATE: %s)"
                % (when, key, shown.net_state or "none"))


def free_spot(s, game, covering):
    """A point of the game's window that none of the program's windows covers, or None."""
    shown = server(s, game)
    if not shown.origin:
        return None
    gx, gy = shown.origin
    gw, gh = shown.size
    rects = [server(s, wid).frame_rect() for wid in covering]
    for y in range(gy + 40, min(gy + gh, 1080) - 40, 20):
        for x in range(min(gx + gw, 1920) - 40, gx + 40, -20):
            if not any(rx - 10 <= x < rx + rw + 10 and ry - 10 <= y < ry + rh + 10 for rx, ry, rw, rh in rects):
                return x, y
    return None


def wait_active(x, wid, timeout=5.0):
    end = time.time() + timeout
    while x.active() != wid and time.time() < end:
        time.sleep(0.1)
    return x.active()


def beside_game(s, number, x, game, main, overlays, showing, away):
    """Overlays over the game while it is active: a while on, after a click into it, and back
    from another desktop."""
    wm = os.environ.get("TARNWICK_WM", "openbox")
    s.x("wmctrl", "-i", "-a", hex(game))
    activated = time.time()
    active = wait_active(x, game)
    s.check(active == game, "run %d: the game is made active (_NET_ACTIVE_WINDOW 0x%x, the game 0x%x)"
            % (number, active or 0, game))
    for after in (3, 10):
        time.sleep(max(0.0, activated + after - time.time()))
        check_over_game(s, x, "run %d, %d s after the game is made active" % (number, after), overlays, game)
    s.screenshot("e2e-desktops-%s-run%d-game" % (wm, number))

    spot = free_spot(s, game, [main] + list(overlays.values()))
    s.check(spot is not None, "run %d: a spot of the game no window of ours covers (%r)" % (number, spot))
    if spot:
        s.x("xdotool", "mousemove", "--sync", str(spot[0]), str(spot[1]))
        under = s.x("xdotool", "getmouselocation", "--shell")
        under = dict(line.split("=", 1) for line in under.splitlines() if "=" in line).get("WINDOW", "?")
        # The manager's frame of the game counts: it is what the pointer finds first.
        on_game = under.isdigit() and x.top_level(int(under)) == x.top_level(game)
        s.check(on_game, "run %d: the pointer at %r is on the game (window under it %s, the game 0x%x)"
                % (number, spot, hex(int(under)) if under.isdigit() else under, game))
        s.x("xdotool", "click", "1")
        time.sleep(1.5)
        active = x.active()
        s.check(active == game, "run %d: after a click into it the game is still active "
                "(_NET_ACTIVE_WINDOW 0x%x, the game 0x%x, the main window 0x%x)" % (number, active or 0, game, main))
        check_over_game(s, x, "run %d, after a click into the game" % number, overlays, game)

    s.x("wmctrl", "-s", "1")
    main_away, overlays_away = wait_steady(away, lambda seen: seen == (False, []))
    s.check(not main_away and overlays_away == [], "run %d, game active: nothing shows on the other desktop (%r)"
            % (number, overlays_away))
    s.x("wmctrl", "-s", "0")
    wait_steady(showing, lambda shown: len(shown) == len(overlays))
    active = x.active()
    print("      run %d: back from the other desktop the active window is %s" %
          (number, "the game" if active == game else "0x%x, not the game" % (active or 0)))
    check_over_game(s, x, "run %d, back from a switch with the game active" % number, overlays, game)
    s.screenshot("e2e-desktops-%s-run%d-game-back" % (wm, number))

    # The program active again, as the desktop switches that follow have always had it.
    s.x("wmctrl", "-i", "-a", hex(main))
    wait_active(x, main)


def one_run(s, number, game):
    wm = os.environ.get("TARNWICK_WM", "openbox")
    watch = FirstShows()
    s.x("wmctrl", "-i", "-a", hex(game))
    s.start()
    watch.start()
    x = XServer()
    main = s.wait_window("^Tarnwick - Hero")
    overlays = wait_steady(lambda: find_overlays(s), lambda found: len(found) == len(OVERLAYS), timeout=20)
    s.check(sorted(overlays) == sorted(OVERLAYS), "run %d: all five overlays found at their places (%s)"
            % (number, ", ".join(sorted(overlays))))
    check_shown(s, "run %d, at start" % number, main, overlays)
    s.screenshot("e2e-desktops-%s-run%d-start" % (wm, number))

    def showing(desktop=0):
        return [key for key, wid in overlays.items() if server(s, wid).shows(desktop)]

    def away():
        return server(s, main).shows(1), showing(1)

    active = x.active()
    print("      run %d: at start the active window is %s" % (number, "the main window" if active == main else
          "the game" if active == game else "0x%x" % (active or 0)))
    beside_game(s, number, x, game, main, overlays, showing, away)

    for switch in range(3):
        s.x("wmctrl", "-s", "1")
        main_away, overlays_away = wait_steady(away, lambda seen: seen == (False, []))
        s.check(not main_away and overlays_away == [],
                "run %d, switch %d: nothing shows on the other desktop (%r)" % (number, switch, overlays_away))
        s.x("wmctrl", "-s", "0")
        wait_steady(showing, lambda shown: len(shown) == len(overlays))
        check_shown(s, "run %d, back from switch %d" % (number, switch), main, overlays)
        s.check(find_overlays(s) == overlays, "run %d, switch %d: the same windows" % (number, switch))

    s.x("xdotool", "windowminimize", "--sync", str(main))
    left = wait_steady(showing, lambda shown: shown == [])
    s.check(left == [], "run %d: no overlay shows while the main window is minimised (%r)" % (number, left))
    s.x("wmctrl", "-i", "-a", hex(main))
    restored, _ = wait_steady(lambda: (find_overlays(s), server(s, main).shows()),
                              lambda seen: len(seen[0]) == len(OVERLAYS) and seen[1])
    s.check(restored == overlays, "run %d: the overlays are back at their places in the windows they started "
            "with (%s)" % (number, ", ".join("%s 0x%x" % (key, wid) for key, wid in sorted(restored.items()))))
    check_shown(s, "run %d, restored" % number, main, restored)
    s.screenshot("e2e-desktops-%s-run%d-restored" % (wm, number))
    watch.halt.set()
    watch.join(5)
    check_first_shows(s, number, watch, overlays)
    check_watched(s, "run %d" % number, watch, overlays)

    s.close_via_wm(main)
    s.check(s.wait_exit() == 0, "run %d: the program ended cleanly" % number)
    places = stored_places(s.read_settings())
    want = dict({"MAINWINDOWSETTINGS": MAIN}, **{key: place for key, (place, _) in OVERLAYS.items()})
    for key, place in want.items():
        kept = places[key] is not None and places[key].split(",")[:2] == place.split(",")[:2]
        s.check(kept, "run %d: %s stored its place %s again (%s)" % (number, key, place, places[key]))
    x.close()


def body(s):
    # A day's backlog, read at start-up as the overlays are first shown: the program is busy then.
    s.fakegame("backlog", s.game, "Hero", "--lines", str(BACKLOG))
    s.fakegame("append", s.game, "Hero", "Hero: hello")
    s.write_settings("Hero", "STARTALWAYSONTOP=[1]\nMAINWINDOWSETTINGS=[%s,1,1]\n" % MAIN +
                     "".join("%s=[%s,1,1,%s]\n" % (key, place, through)
                             for key, (place, through) in OVERLAYS.items()))
    # The game is there first and has the focus when the program starts, as it has for a player.
    s.start_other(GAME)
    game = s.wait_window("^Game$")
    for number in range(1, RUNS + 1):
        one_run(s, number, game)


if __name__ == "__main__":
    run(__doc__, body)
