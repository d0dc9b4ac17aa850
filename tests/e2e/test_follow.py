#!/usr/bin/env python3
"""Follows a chat log that the stand-in game appends to while the program runs: each appended
line is in the Log list within two seconds, a line written in two pieces arrives once and whole,
and a sale raises its pop-up in the screen's bottom-right corner and its sound on the sound server."""
import datetime
import os
import time

from tarnwick_e2e import run


def stamp():
    now = datetime.datetime.now()
    return "[%d/%d/%d %s]" % (now.month, now.day, now.year, now.strftime("%H:%M:%S"))


def body(s):
    # A backlog without sales: the first sale sound is the one this test listens for.
    s.fakegame("append", s.game, "Hero", *["Ann: backlog line %d" % i for i in range(30)])
    s.write_settings("Hero", "SALESSOUND=[1]\nSALESPOPUP=[1]\nSALESTIME=[20]\nVOLUME=[100]\n")
    s.start()
    wid = s.wait_window("^Tarnwick - Hero")
    time.sleep(2.5)
    log_page = s.main_page("Hero", "Log")
    before = s.list_items(log_page)
    s.check(len(before) == 30, "the backlog's 30 lines are listed (got %d)" % len(before))

    bodies = ["Zed: follow check %d" % i for i in range(5)]
    for b in bodies:
        s.fakegame("append", s.game, "Hero", b)
    time.sleep(2.0)
    items = s.list_items(log_page)
    for b in bodies:
        s.check(any(i.endswith("] " + b) for i in items), "appended %r is in the Log list" % b)
    chat = s.list_items(s.main_page("Hero", "Chat"))
    s.check(all(b in chat for b in bodies), "the appended chat lines are in the Chat list")

    # The game writes a line in two pieces: it must arrive once, whole.
    with open(s.log_path("Hero"), "a", newline="") as f:
        f.write(stamp() + " Zed: written in two")
        f.flush()
        time.sleep(1.6)
        f.write(" pieces\r\n")
    time.sleep(2.0)
    items = s.list_items(log_page)
    whole = [i for i in items if "written in two" in i]
    s.check(len(whole) == 1 and whole[0].endswith("Zed: written in two pieces"),
            "a line written in two pieces is listed once, whole: %r" % whole)

    popups_before = len(s.windows("^notification$"))
    sale = "Good news! The item Iron Sword sold for 120 gold and can be collected at the bank."
    sales = 1
    peak = s.record_peak(3.5, lambda: s.fakegame("append", s.game, "Hero", sale))
    if peak <= 1000:
        # The sound server may drop a stream's first write on a loaded machine; one more sale.
        print("note  no sound heard for the first sale (peak %d); trying a second one" % peak)
        sales += 1
        peak = s.record_peak(3.5, lambda: s.fakegame("append", s.game, "Hero", sale))
    s.check(peak > 1000, "the sale sound reached the sound server (peak %d)" % peak)
    popups = [s.geometry(p) for p in s.windows("^notification$")]
    s.check(popups_before == 0 and len(popups) == sales, "each sale adds one pop-up (%d before, %d now)"
            % (popups_before, len(popups)))
    if popups:
        # the newest sits in the corner, older ones stacked above it, all aligned right
        sw, sh = [int(v) for v in s.x("xdotool", "getdisplaygeometry").split()]
        x, y, w, h = max(popups, key=lambda g: g[1])
        s.check(x + w == sw and y + h == sh,
                "the newest pop-up sits in the bottom-right corner (%d,%d %dx%d on %dx%d)" % (x, y, w, h, sw, sh))
        s.check(all(g[0] + g[2] == sw for g in popups), "every pop-up is aligned on the right edge")
    s.screenshot("e2e-follow-sale-popup")
    vendors = s.list_items(s.main_page("Hero", "Sales"))
    s.check(sale in vendors, "the sale is in the Sales list")
    s.close_via_wm(wid)
    s.check(s.wait_exit() == 0, "the program ended cleanly")


run(__doc__, body)
