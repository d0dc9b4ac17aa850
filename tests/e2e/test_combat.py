#!/usr/bin/env python3
"""An "Entering" line and combat lines appended while the program runs fill the combat overlay's
"Default" tab and the location's own tab."""
import time

from tarnwick_e2e import run


def body(s):
    s.fakegame("append", s.game, "Hero", "Hero: starting up")
    s.write_settings("Hero", "COMBATWINDOWSETTINGS=[1100,120,560,300,1,1,0]\n")
    s.start()
    wid = s.wait_window("^Tarnwick - Hero")
    time.sleep(2.5)
    s.fakegame("append", s.game, "Hero",
               "Hero attacks A Wolf and hits, dealing 7 points of damage from Bow.",
               "Entering Novia from Owl's Head",
               "Hero attacks A Wolf and hits, dealing 10 points of damage from Bow.",
               "Hero attacks A Wolf and hits, dealing 15 points of damage from Bow.",
               "A Wolf has been slain by Hero's Bow.")
    time.sleep(2.5)

    combat = None
    for i in range(s.app_node().childCount):
        win = s.app_node().getChildAtIndex(i)
        if win is not None and s.find(win, "page tab list"):
            names, pages = s.tabs(win)
            if names and names[0] == "Default":
                combat = (names, pages)
    s.check(combat is not None, "the combat overlay is shown with its Default tab")
    if not combat:
        return
    names, pages = combat
    s.check(names == ["Default", "Novia"], "tabs %r" % names)
    default_rows = s.table_rows(pages[0])
    novia_rows = s.table_rows(pages[names.index("Novia")]) if "Novia" in names else []
    def hits(rows):
        # Damage and Count as shown; Avg is a float, shown rounded by the view
        return [(r[3], r[4], round(float(r[5]), 4)) for r in rows if r[:3] == ["Hero", "A Wolf", "Bow"]]
    s.check(hits(default_rows) == [("32", "3", 10.6667)], "Default counts all three hits: %r" % default_rows)
    s.check(hits(novia_rows) == [("25", "2", 12.5)], "Novia counts the two hits after entering: %r" % novia_rows)
    s.check(any(r[2] == "A Killing Blow" and r[0] == "Hero" and r[1] == "A Wolf" for r in novia_rows),
            "the killing blow is counted in Novia")
    for w in s.windows("^Form$"):
        x, y, w_, h = s.geometry(w)
        if abs(x - 1100) < 40 and abs(y - 120) < 60:
            s.screenshot("e2e-combat-overlay", w)
    s.close_via_wm(wid)
    s.check(s.wait_exit() == 0, "the program ended cleanly")


run(__doc__, body)
