#!/usr/bin/env python3
"""Starts the program under fluxbox at a display scale of 1.5, on an X server of its own. Qt then
writes a resize increment into every window's WM_NORMAL_HINTS, and fluxbox sizes a window whose
base size reads negative 65535x65535. Every window the program makes (the splash, the main window,
the overlays, a pop-up) must give the manager a base size of no less than 0x0, fit on the screen
and, where it asked for a size, be given that size."""
import os
import re
import shutil
import subprocess
import sys
import time

from tarnwick_e2e import SKIP, run

SCALE = "1.5"

# Places and sizes in Qt's pixels, all on a 1920x1080 screen at 1.5 and above each window's
# minimum, in multiples of 4 so that the server's pixels are whole and even.
MAIN = (80, 60, 760, 420)
OVERLAYS = {
    "COMBATWINDOWSETTINGS": (860, 40, 400, 240),
    "MAPWINDOWSETTINGS": (860, 320, 320, 240),
    "STATSWINDOWSETTINGS": (40, 520, 260, 180),
    "EXPWINDOWSETTINGS": (320, 520, 400, 160),
    "CLOCKWINDOWSETTINGS": (760, 580, 360, 120),
}


def own_servers():
    """Runs this script again under fluxbox at the scale, unless that is where it runs."""
    if os.environ.get("TARNWICK_WM") == "fluxbox" and os.environ.get("QT_SCALE_FACTOR") == SCALE:
        return
    if not shutil.which("fluxbox"):
        print("SKIP: fluxbox is not installed")
        sys.exit(SKIP)
    tools = sys.argv[sys.argv.index("--tools") + 1]
    servers = os.path.join(tools, os.pardir, "scripts", "with-servers")
    env = dict(os.environ, TARNWICK_WM="fluxbox", QT_SCALE_FACTOR=SCALE)
    sys.exit(subprocess.call([servers, sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env=env))


def scaled(size):
    return tuple(round(v * float(SCALE)) for v in size)


def size_hints(s, wid):
    """(increment, base) of a window's WM_NORMAL_HINTS, each None where not set."""
    text = s.x("xprop", "-id", str(wid), "WM_NORMAL_HINTS")

    def pair(what):
        m = re.search(r"specified %s: (-?\d+) by (-?\d+)" % what, text)
        return (int(m.group(1)), int(m.group(2))) if m else None

    return pair("resize increment"), pair("base size")


def describe(s, wid):
    kind = s.x("xprop", "-id", str(wid), "-notype", "_NET_WM_WINDOW_TYPE")
    if "_NET_WM_WINDOW_TYPE_SPLASH" in kind:
        return "the splash"
    return "window %r" % (s.title(wid) or hex(wid))


def body(s):
    shutil.rmtree(os.path.join(s.folder, "events"))  # no clock warnings beside the sale's pop-up
    s.fakegame("append", s.game, "Hero", "Ann: hello")
    extra = "SALESPOPUP=[1]\nSALESTIME=[60]\nMAINWINDOWSETTINGS=[%d,%d,%d,%d,1,1]\n" % MAIN
    extra += "".join("%s=[%d,%d,%d,%d,0.9,1,0]\n" % ((key,) + place) for key, place in OVERLAYS.items())
    s.write_settings("Hero", extra)
    s.start()

    main = None
    end = time.time() + 20
    while main is None and time.time() < end and s.proc.poll() is None:
        found = s.windows("^Tarnwick - Hero")
        main = found[0] if found else None
        time.sleep(0.2)
    s.check(s.proc.poll() is None, "the program runs (ended with %r)" % s.proc.poll())
    s.check(main is not None, "the main window is shown within 20 s")
    if main is not None:
        time.sleep(1.5)
        s.fakegame("append", s.game, "Hero",
                   "Good news! The item Iron Sword sold for 120 gold and can be collected at the bank.")
        end = time.time() + 5
        while not s.windows("^notification$") and time.time() < end:
            time.sleep(0.2)
        s.screenshot("e2e-scaled-size-hints")

    # Hidden windows too: the splash is closed by now, its native window kept.
    ids = s.x("xdotool", "search", "--pid", str(s.proc.pid)).split()
    names = [describe(s, int(w)) for w in ids]
    s.check("the splash" in names, "the splash is among the program's windows")
    for wid, name in zip(map(int, ids), names):
        increment, base = size_hints(s, wid)
        if increment:
            s.check(base is not None and min(base) >= 0,
                    "%s gives a base size of no less than 0x0 with its increment %r (base %r)"
                    % (name, increment, base))

    sw, sh = (int(v) for v in s.x("xdotool", "getdisplaygeometry").split())
    shown = s.windows(".*")
    shown = [w for w in map(int, ids) if w in shown]
    for wid in shown:
        w, h = s.geometry(wid)[2:]
        s.check(w <= sw and h <= sh, "%s, %dx%d, fits on the %dx%d screen" % (describe(s, wid), w, h, sw, sh))
    if main is not None:
        size = s.geometry(main)[2:]
        s.check(size == scaled(MAIN[2:]), "the main window is %dx%d, as asked" % size)
        overlays = sorted(s.geometry(w)[2:] for w in shown if s.title(w) == "Form")
        asked = sorted(scaled(place[2:]) for place in OVERLAYS.values())
        s.check(overlays == asked, "the overlays are sized as asked: %r (asked %r)" % (overlays, asked))
        s.check(len(s.windows("^notification$")) == 1, "the sale's pop-up is shown")
    s.stop()


own_servers()
run(__doc__, body)
