#!/usr/bin/env python3
"""Minimising the main window hides the visible overlays; restoring it brings back exactly
those, and none that was hidden before."""
import time

from tarnwick_e2e import run


def visible_overlays(s):
    return sorted(s.geometry(w)[:2] for w in s.windows("^Form$"))


def body(s):
    s.fakegame("append", s.game, "Hero", "Hero: hello")
    s.write_settings("Hero", "MAPWINDOWSETTINGS=[1000,100,300,250,1,1,0]\n"
                             "EXPWINDOWSETTINGS=[1000,450,300,200,1,1,0]\n"
                             "COMBATWINDOWSETTINGS=[1350,100,300,250,1,0,0]\n")
    s.start()
    wid = s.wait_window("^Tarnwick - Hero")
    time.sleep(2.0)
    before = visible_overlays(s)
    s.check(len(before) == 2, "two overlays shown at start (%r)" % before)
    s.screenshot("e2e-minimise-before")
    s.x("xdotool", "windowminimize", "--sync", str(wid))
    time.sleep(1.0)
    s.check(visible_overlays(s) == [], "no overlay is shown while the main window is minimised")
    s.x("wmctrl", "-i", "-a", hex(wid))
    time.sleep(1.5)
    after = visible_overlays(s)
    s.check(after == before, "the same overlays are back after restoring (%r)" % after)
    s.screenshot("e2e-minimise-after")
    s.close_via_wm(wid)
    s.check(s.wait_exit() == 0, "the program ended cleanly")


run(__doc__, body)
