#!/usr/bin/env python3
"""Runs the program over files no game or user writes: an event whose name is a megabyte, a map
file of random bytes and one of a 16 KB line while the player is tracked onto it, a player data
file of one 50 MB element, a window settings string of 50 MB and a style sheet of one 5 MB line.
Each time the program starts within a few seconds, lists appended log lines within two seconds,
answers at once, stores the clock on the desktop, and leaves those files as they
were."""
import datetime
import hashlib
import os
import random
import time

from tarnwick_e2e import run


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def player_xml(map_name):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<CurrentPlayerData>\n<map_friendly>%s</map_friendly>'
            "<map_file>%sFile</map_file><loc_x>1</loc_x><loc_y>2</loc_y><loc_z>3</loc_z>"
            "</CurrentPlayerData>\n" % (map_name, map_name))


def one_run(s, name, files):
    for path, content in files.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    before = {path: digest(path) for path in files}
    s.fakegame("append", s.game, "Hero", *["Ann: backlog %d" % i for i in range(5)])
    started = time.time()
    s.start()
    wid = s.wait_window("^Tarnwick - Hero", timeout=30)
    took = time.time() - started
    s.check(took < 5, "%s: the main window shows within a few seconds (%.1f s)" % (name, took))
    time.sleep(1.5)
    page = s.main_page("Hero", "Log")
    bodies = ["Zed: %s check %d" % (name, i) for i in range(3)]
    for b in bodies:
        s.fakegame("append", s.game, "Hero", b)
    written = time.time()
    listed = []
    while time.time() - written < 2.0:
        listed = s.list_items(page)
        if all(any(i.endswith("] " + b) for i in listed) for b in bodies):
            break
        time.sleep(0.1)
    s.check(all(any(i.endswith("] " + b) for i in listed) for b in bodies),
            "%s: appended lines are listed within two seconds (%.1f s)" % (name, time.time() - written))
    # Every question over the accessibility bus is answered on the GUI thread. Over three
    # tracking ticks the usual answer comes within half a second, and none waits for a tick
    # that reads a whole bad file; a loaded machine delays single answers by a second or so.
    waits = []
    end = time.time() + 3.75
    while time.time() < end:
        asked = time.time()
        s.list_items(page)
        waits.append(time.time() - asked)
        time.sleep(0.05)
    waits.sort()
    median, slowest = waits[len(waits) // 2], waits[-1]
    s.check(median < 0.5 and slowest < 2.0,
            "%s: the window answers at once (median %.2f s, slowest %.2f s)" % (name, median, slowest))
    s.screenshot("bad_files_" + name, wid)
    s.close_via_wm(wid)
    s.check(s.wait_exit(20) == 0, "%s: the program closes" % name)
    for path, was in before.items():
        if os.path.basename(path) != "settings.cfg":
            s.check(digest(path) == was, "%s: %s is left as it was" % (name, os.path.basename(path)))
    width = int(s.x("xdotool", "getdisplaygeometry").split()[0])
    for line in s.read_settings().splitlines():
        if line.startswith("CLOCKWINDOWSETTINGS=["):
            fields = line[len("CLOCKWINDOWSETTINGS=["):-1].split(",")
            s.check(len(fields) == 7 and int(fields[2]) <= width,
                    "%s: the clock's stored place fits the desktop: %s" % (name, line[:80]))


def body(s):
    rng = random.Random(5)
    soon = (datetime.datetime.now() + datetime.timedelta(minutes=20)).strftime("%m-%d-%Y %H:%M")
    offset = round(-time.timezone / 3600) if not time.localtime().tm_isdst else round(-time.altzone / 3600)
    event = ("<eventList><event><eventName>%s</eventName><eventDateTime>%s</eventDateTime>"
             "<eventTimeZone>%d</eventTimeZone></event></eventList>" % ("n" * (1 << 20), soon, offset))
    huge_window = "MAPWINDOWSETTINGS=[" + "1," * (25 << 20) + "]\n"
    s.write_settings("Hero", "STARTTRACKPLAYER=[1]\nCLOCKWINDOWSETTINGS=[40,40,200,80,1,1,0]\n" + huge_window)
    game_data = os.path.join(s.game, "CurrentPlayerData.xml")
    one_run(s, "first", {
        os.path.join(s.folder, "events", "long.xml"): event.encode(),
        os.path.join(s.folder, "maps", "Junk.csv"): bytes(rng.randrange(256) for _ in range(1 << 20)),
        os.path.join(s.folder, "style.css"): b"QLabel { color: red; } " * ((5 << 20) // 23),
        game_data: player_xml("Junk").encode(),
        os.path.join(s.folder, "settings.cfg"): open(os.path.join(s.folder, "settings.cfg"), "rb").read(),
    })
    os.remove(os.path.join(s.folder, "events", "long.xml"))
    os.remove(os.path.join(s.folder, "style.css"))
    s.write_settings("Hero", "STARTTRACKPLAYER=[1]\n")
    one_run(s, "line", {
        os.path.join(s.folder, "maps", "Line.csv"): b"x" * (16 << 10) + b"\n",
        game_data: player_xml("Line").encode(),
    })
    one_run(s, "element", {game_data: b"<r><map_friendly>" + b"m" * (50 << 20) + b"</map_friendly></r>"})


if __name__ == "__main__":
    run(__doc__, body)
