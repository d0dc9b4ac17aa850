#!/usr/bin/env python3
"""The real program with five overlays stored shown (two click-through, all on top), under the
window manager this X server runs: after start and after every switch to another desktop and
back each overlay is shown, normal, in place, the same window and asks for no attention, and
none of them shows on the other desktop; a real minimise of the main window hides them and a
restore brings them back; at close every stored place is unchanged. With --runs N the program is
started N times on the file it wrote itself."""
import os
import re
import sys
import time

from tarnwick_e2e import run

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
        props = s.x("xprop", "-id", str(wid), "WM_STATE", "_NET_WM_STATE", "_NET_FRAME_EXTENTS", "_NET_WM_DESKTOP")
        state = re.search(r"window state: (\w+)", props)
        self.wm_state = state.group(1) if state else "None"
        net = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", props)
        self.net_state = net.group(1) if net else ""
        ext = re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)", props)
        desktop = re.search(r"_NET_WM_DESKTOP\(CARDINAL\) = (\d+)", props)
        self.desktop = int(desktop.group(1)) if desktop else None
        self.extents = tuple(int(v) for v in ext.groups()) if ext else (0, 0, 0, 0)

    def shows(self, desktop=0):
        # Some managers leave the windows of a desktop not shown mapped, iconic or not.
        return (self.viewable and self.wm_state == "Normal" and
                self.desktop in (None, desktop, 0xFFFFFFFF))

    def frame_origin(self):
        return (self.origin[0] - self.extents[0], self.origin[1] - self.extents[2]) if self.origin else None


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


def one_run(s, number):
    wm = os.environ.get("TARNWICK_WM", "openbox")
    s.start()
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
    # Shown again, the native window can be a new one: Qt makes one anew where the stacking hint
    # changed while it was shown.
    restored, _ = wait_steady(lambda: (find_overlays(s), server(s, main).shows()),
                              lambda seen: len(seen[0]) == len(OVERLAYS) and seen[1])
    s.check(sorted(restored) == sorted(OVERLAYS), "run %d: all five overlays back at their places (%s)"
            % (number, ", ".join(sorted(restored))))
    check_shown(s, "run %d, restored" % number, main, restored)
    s.screenshot("e2e-desktops-%s-run%d-restored" % (wm, number))

    s.close_via_wm(main)
    s.check(s.wait_exit() == 0, "run %d: the program ended cleanly" % number)
    places = stored_places(s.read_settings())
    want = dict({"MAINWINDOWSETTINGS": MAIN}, **{key: place for key, (place, _) in OVERLAYS.items()})
    for key, place in want.items():
        kept = places[key] is not None and places[key].split(",")[:2] == place.split(",")[:2]
        s.check(kept, "run %d: %s stored its place %s again (%s)" % (number, key, place, places[key]))


def body(s):
    s.fakegame("append", s.game, "Hero", "Hero: hello")
    s.write_settings("Hero", "STARTALWAYSONTOP=[1]\nMAINWINDOWSETTINGS=[%s,1,1]\n" % MAIN +
                     "".join("%s=[%s,1,1,%s]\n" % (key, place, through)
                             for key, (place, through) in OVERLAYS.items()))
    for number in range(1, RUNS + 1):
        one_run(s, number)


run(__doc__, body)
