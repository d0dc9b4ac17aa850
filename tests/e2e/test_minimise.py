#!/usr/bin/env python3
"""Minimising the main window hides the visible overlays; restoring it brings back exactly
those, and none that was hidden before, in the windows they started with, twice over, with
stay-on-top off: below other windows. Watched from the moment the manager holds it, no overlay
window is ever listed on a task bar or pager or left asking for attention."""
import time

from overlays_over_desktops import FirstShows, check_watched
from tarnwick_e2e import XServer, run


def visible_overlays(s):
    return sorted((s.geometry(w)[:2], w) for w in s.windows("^Form$"))


def body(s):
    s.fakegame("append", s.game, "Hero", "Hero: hello")
    s.write_settings("Hero", "STARTALWAYSONTOP=[0]\n"
                             "MAPWINDOWSETTINGS=[1000,100,300,250,1,1,0]\n"
                             "EXPWINDOWSETTINGS=[1000,450,300,200,1,1,0]\n"
                             "COMBATWINDOWSETTINGS=[1350,100,300,250,1,0,0]\n")
    watch = FirstShows()
    s.start()
    watch.start()
    wid = s.wait_window("^Tarnwick - Hero")
    time.sleep(2.0)
    before = visible_overlays(s)
    s.check(len(before) == 2, "two overlays shown at start (%r)" % before)
    x = XServer()
    below = x.atom("_NET_WM_STATE_BELOW")
    s.screenshot("e2e-minimise-before")
    for round in (1, 2):
        s.x("xdotool", "windowminimize", "--sync", str(wid))
        time.sleep(1.0)
        s.check(visible_overlays(s) == [], "round %d: no overlay is shown while the main window is minimised"
                % round)
        s.x("wmctrl", "-i", "-a", hex(wid))
        time.sleep(1.5)
        after = visible_overlays(s)
        s.check(after == before, "round %d: the same overlays are back after restoring, in the same windows "
                "(%r, at start %r)" % (round, after, before))
        for place, overlay in after:
            s.check(below in (x.prop(overlay, "_NET_WM_STATE") or []),
                    "round %d: the overlay at %r stays below" % (round, place))
    s.screenshot("e2e-minimise-after")
    watch.halt.set()
    watch.join(5)
    check_watched(s, "from the start", watch, {"overlay at %r" % (place,): w for place, w in before})
    x.close()
    s.close_via_wm(wid)
    s.check(s.wait_exit() == 0, "the program ended cleanly")


run(__doc__, body)
