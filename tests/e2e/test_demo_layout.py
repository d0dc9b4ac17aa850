#!/usr/bin/env python3
"""Starts the program on the settings.cfg that the README's run command writes for the demo and
checks that the main window and the five overlays stand whole on the 1920x1080 screen, none over
another, each at its stored size (not pushed wider by its layout), frames included."""
import itertools
import os
import re
import time

from tarnwick_e2e import run

SCREEN = (0, 0, 1920, 1080)
# The frame a window manager may put around the main window: title bar and borders.
FRAME_TOP, FRAME_SIDE = 40, 5
PLACEMENT = re.compile(r"^(\w+)WINDOWSETTINGS=\[(-?\d+),(-?\d+),(\d+),(\d+),")


def demo_settings(s):
    """The demo's settings.cfg as scripts/run writes it, pointed at this session's folders."""
    run_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts", "run")
    script = open(run_script, encoding="utf-8").read()
    m = re.search(r'^cat > "\$demo/settings\.cfg" <<CFG\n(.*?)^CFG$', script, re.M | re.S)
    if m is None:
        raise RuntimeError("scripts/run writes no demo settings.cfg")
    return m.group(1).replace("$game", s.game).replace("$demo", s.folder)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(r, outer):
    return r[0] >= outer[0] and r[1] >= outer[1] and r[2] <= outer[2] and r[3] <= outer[3]


def check_layout(s, rects, what):
    for name, r in rects.items():
        s.check(inside(r, SCREEN), "%s: %s %s stands on the screen" % (what, name, r))
    for (na, a), (nb, b) in itertools.combinations(rects.items(), 2):
        s.check(not overlap(a, b), "%s: %s %s clear of %s %s" % (what, na, a, nb, b))


def frame_rect(s, wid):
    """The window's rectangle on the server with the frame its manager reports, left, top, right,
    bottom."""
    info = s.x("xwininfo", "-id", str(wid))
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    x, y, w, h = get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", s.x("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"))
    left, right, top, bottom = (int(v) for v in extents.groups()) if extents else (0, 0, 0, 0)
    return (x - left, y - top, x + w + right, y + h + bottom), (w, h)


def body(s):
    s.fakegame("backlog", s.game, "Demo", "--lines", "600")
    s.fakegame("player", s.game, "--map", "Novia", "--x", "120", "--y", "10", "--z", "-40")
    settings = demo_settings(s)
    with open(os.path.join(s.folder, "settings.cfg"), "w", newline="\n") as f:
        f.write(settings)

    stored = {}
    for line in settings.splitlines():
        m = PLACEMENT.match(line)
        if m:
            stored[m.group(1).lower()] = tuple(int(v) for v in m.groups()[1:])
    s.check(len(stored) == 6, "the demo places six windows (got %s)" % sorted(stored))

    # As stored, with the largest frame a manager may give the main window.
    padded = {}
    for name, (x, y, w, h) in stored.items():
        if name == "main":
            padded[name] = (x, y, x + w + 2 * FRAME_SIDE, y + FRAME_TOP + h + FRAME_SIDE)
        else:
            padded[name] = (x, y, x + w, y + h)
    check_layout(s, padded, "stored")

    s.start()
    main = s.wait_window("^Tarnwick - Demo")
    end = time.time() + 20
    shown = []
    while time.time() < end:
        shown = [w for w in s.x("xdotool", "search", "--onlyvisible", "--pid", str(s.proc.pid)).split()
                 if s.title(w) != "notification"]
        if len(shown) >= 6:
            break
        time.sleep(0.3)
    time.sleep(2)  # the first tick fills the tables; the managers settle their frames
    s.screenshot("e2e-demo-layout")

    live, sizes = {}, []
    for wid in shown:
        rect, size = frame_rect(s, wid)
        live["%s %s" % ("main" if int(wid) == main else "overlay", wid)] = rect
        sizes.append(size)
    s.check(len(live) == 6, "six windows shown (got %d)" % len(live))
    want = sorted((w, h) for (_, _, w, h) in stored.values())
    s.check(sorted(sizes) == want, "each window at its stored size: %s, stored %s" % (sorted(sizes), want))
    check_layout(s, live, "shown")


run(__doc__, body)
