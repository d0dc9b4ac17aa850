#!/usr/bin/env python3
"""Follows a chat log that the stand-in game appends to while the program runs: each appended
line is in the Log list within two seconds, a line written in two pieces arrives once and whole,
a sale raises its pop-up in the screen's bottom-right corner and its sound on the sound server,
and a log written anew in place is listed from its first line."""
import datetime
import os
import shutil
import time

from tarnwick_e2e import run


def stamp():
    now = datetime.datetime.now()
    return "[%d/%d/%d %s]" % (now.month, now.day, now.year, now.strftime("%H:%M:%S"))


def body(s):
    # The sample events raise the clock's warnings at their times of day, which would be pop-ups
    # and sounds of their own beside the sale's.
    shutil.rmtree(os.path.join(s.folder, "events"))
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

    # The log written anew in place, longer than before: listed from its first line.
    size = os.path.getsize(s.log_path("Hero"))
    inode = os.stat(s.log_path("Hero")).st_ino
    resale = "Good news! The item Copper Ring sold for 7 gold and can be collected at the bank."
    fresh = ["Item crafted: Iron Nail.", resale] + ["Yara: rewritten line %d" % i for i in range(60)]
    with open(s.log_path("Hero"), "w", newline="") as f:
        f.write("".join(stamp() + " " + b + "\r\n" for b in fresh))
    s.check(os.stat(s.log_path("Hero")).st_ino == inode and os.path.getsize(s.log_path("Hero")) > size,
            "the log was rewritten in place and is longer than before")
    time.sleep(2.5)
    items = s.list_items(log_page)
    counts = {b: sum(1 for i in items if i.endswith("] " + b)) for b in fresh}
    wrong = [(b, n) for b, n in counts.items() if n != 1]
    s.check(not wrong, "every line of the rewritten log is in the Log list once (not so: %d, first %r)"
            % (len(wrong), wrong[:2]))
    s.check(resale in s.list_items(s.main_page("Hero", "Sales")), "the rewritten log's sale is in the Sales list")
    debug = s.list_items(s.main_page("Hero", "DebugTab"))
    s.check(debug == [], "no fragment of a line in the Debug list: %r" % debug[:3])
    s.close_via_wm(wid)
    s.check(s.wait_exit() == 0, "the program ended cleanly")


run(__doc__, body)
