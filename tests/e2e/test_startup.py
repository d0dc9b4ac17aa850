#!/usr/bin/env python3
"""Starts the program in a prepared working folder, reads its window title, closes it through
the window manager and checks that settings.cfg was rewritten with the window's placement."""
import re
import time

from tarnwick_e2e import run


def body(s):
    s.fakegame("backlog", s.game, "Hero", "--lines", "40")
    s.write_settings("Hero")
    s.start()
    wid = s.wait_window("^Tarnwick - Hero")
    title = s.title(wid)
    s.check(title == "Tarnwick - Hero" + " " * 48 + "0.5.1", "window title %r" % title)
    time.sleep(2.5)  # the first tick classifies the backlog
    s.screenshot("e2e-startup-main", wid)
    x, y, w, h = s.geometry(wid)
    s.close_via_wm(wid)
    code = s.wait_exit()
    s.check(code == 0, "the program ended with 0 after the close (got %r)" % code)
    text = s.read_settings()
    m = re.search(r"^MAINWINDOWSETTINGS=\[(-?\d+),(-?\d+),(\d+),(\d+),([0-9.]+),([01])\]$", text, re.M)
    s.check(m is not None, "MAINWINDOWSETTINGS holds a placement")
    if m:
        s.check((int(m.group(3)), int(m.group(4))) == (w, h),
                "stored size %sx%s is the window's %dx%d" % (m.group(3), m.group(4), w, h))
        s.check(m.group(5) == "1", "stored opacity 1")
    s.check(text.startswith("CHARACTERNAME=[Hero]"), "the file was rewritten in the program's layout")
    s.check("VERSION=[0.5.1] //What version this settings file was made under" in text, "version line")


run(__doc__, body)
