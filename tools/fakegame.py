#!/usr/bin/env python3
"""A stand-in for the game client: writes a chat log and "CurrentPlayerData.xml" the way the
game does, so the program can be run and tested without the game.

  fakegame.py backlog GAMEDIR NAME [--lines N] [--date yyyy-MM-dd] [--seed S]
      writes N realistic lines of every kind into the day's chat log (appending)
  fakegame.py append GAMEDIR NAME LINE...
      appends the given bodies as dated lines to today's chat log, one write each
  fakegame.py live GAMEDIR NAME [--interval SECONDS] [--count N]
      keeps appending lines and moving the player, like a game session
  fakegame.py player GAMEDIR --map NAME --x X --y Y --z Z [--orientation O]
      rewrites CurrentPlayerData.xml
"""
import argparse
import datetime
import math
import os
import random
import sys
import time

PLAYERS = ["Alice", "Brannoc", "Corwyn", "Dessa", "Elowen", "Fenwick"]
CREATURES = ["A Skeleton", "A Giant Rat", "A Wolf", "An Elf Archer", "A Mummy", "A Satyr"]
SKILLS = ["Fireball", "Ice Arrow", "Stone Fist", "Bow", "Sword", "Heal Other"]
ITEMS = ["Iron Sword", "Leather Cap", "Bone Club", "Copper Ring"]
MATERIALS = ["Iron Ingot", "Leather", "Bone Fragment", "Copper Ingot"]
PLACES = [("Novia", "Owl's Head"), ("Soltown", "Novia"), ("Blood River", "Soltown")]


def stamp(when):
    hour = when.hour % 12 or 12
    ampm = "AM" if when.hour < 12 else "PM"
    return "[%d/%d/%d %d:%02d:%02d %s]" % (when.month, when.day, when.year, hour,
                                             when.minute, when.second, ampm)


def body(rng, me):
    """One line body, combat most of all, as in a real day."""
    roll = rng.random()
    foe = rng.choice(CREATURES)
    skill = rng.choice(SKILLS)
    if roll < 0.30:
        return "%s attacks %s and hits, dealing %d points of damage from %s." % (me, foe, rng.randint(1, 90), skill)
    if roll < 0.38:
        return "%s attacks %s and hits, dealing %d points of critical damage from %s." % (me, foe, rng.randint(40, 200), skill)
    if roll < 0.48:
        return "%s attacks %s and hits, dealing %d points of damage." % (foe, me, rng.randint(1, 30))
    if roll < 0.53:
        attacker, defender = (me, foe) if rng.random() < 0.5 else (foe, me)
        return "%s tried to attack %s and missed." % (attacker, defender)
    if roll < 0.56:
        return "%s tried to attack %s but %s dodges." % (foe, me, me)
    if roll < 0.60:
        return "%s is healed for %d points of health by %s." % (me, rng.randint(5, 60), rng.choice(PLAYERS))
    if roll < 0.64:
        return "%s has been slain by %s's %s." % (foe, me, skill)
    if roll < 0.66:
        return "%s takes %d points of damage from Tap Soul." % (foe, rng.randint(1, 20))
    if roll < 0.70:
        return "%s: %s" % (rng.choice(PLAYERS), rng.choice(["hello there", "anyone selling ingots?", "lfg crypt", "nice one"]))
    if roll < 0.72:
        return "%s (To %s): %s" % (rng.choice(PLAYERS), me, rng.choice(["psst", "got a minute?", "trade?"]))
    if roll < 0.75:
        i = rng.randrange(len(ITEMS))
        return "Successfully salvaged an item (%s ) for %s x%d." % (ITEMS[i], MATERIALS[i], rng.randint(1, 5))
    if roll < 0.77:
        return "Good news! The item %s sold for %d gold and can be collected at the bank." % (rng.choice(ITEMS), rng.randint(10, 500))
    if roll < 0.79:
        return "Item crafted: %s." % rng.choice(ITEMS)
    if roll < 0.82:
        return "Item %s x%d added to inventory." % (rng.choice(MATERIALS), rng.randint(1, 4))
    if roll < 0.84:
        return rng.choice(["You caught nothing.", "You gained an item Trout from fishing."])
    if roll < 0.86:
        return "%s is now online." % rng.choice(PLAYERS)
    if roll < 0.88:
        return "%s is now offline." % rng.choice(PLAYERS)
    if roll < 0.90:
        return "Your skill %s has increased to level %d." % (skill, rng.randint(10, 120))
    if roll < 0.92:
        place, origin = rng.choice(PLACES)
        return "Entering %s from %s" % (place, origin)
    if roll < 0.93:
        return ("AdventurerLevel: %d ProducerLevel: %d GameTime: %d Strength: %d Dexterity: %d "
                "Intelligence: %d FireAttunement: %d MiningYield: %d" %
                (rng.randint(20, 90), rng.randint(10, 80), rng.randint(1000, 90000),
                 rng.randint(20, 80), rng.randint(20, 80), rng.randint(20, 80),
                 rng.randint(0, 60), rng.randint(0, 40)))
    if roll < 0.95:
        return "%s takes no damage" % foe
    return "%s attacks %s and is out of reach, dealing no damage from %s." % (me, foe, skill)


def log_path(gamedir, name, day):
    folder = os.path.join(gamedir, "ChatLogs")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, "SotAChatLog_%s_%s.txt" % (name, day.strftime("%Y-%m-%d")))


def append(path, lines):
    with open(path, "a", encoding="utf-8", newline="") as f:
        for line in lines:
            f.write(line + "\r\n")
        f.flush()


def write_player(gamedir, mapname, x, y, z, orientation):
    path = os.path.join(gamedir, "CurrentPlayerData.xml")
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<CurrentPlayerData>\n')
        f.write("  <map_friendly>%s</map_friendly>\n  <map_file>%s</map_file>\n" % (mapname, mapname.replace(" ", "")))
        f.write("  <loc_x>%.3f</loc_x>\n  <loc_y>%.3f</loc_y>\n  <loc_z>%.3f</loc_z>\n" % (x, y, z))
        f.write("  <orientation>%d</orientation>\n</CurrentPlayerData>\n" % orientation)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    b = sub.add_parser("backlog")
    b.add_argument("gamedir"); b.add_argument("name")
    b.add_argument("--lines", type=int, default=300)
    b.add_argument("--date", default=None)
    b.add_argument("--seed", type=int, default=1)
    a = sub.add_parser("append")
    a.add_argument("gamedir"); a.add_argument("name"); a.add_argument("lines", nargs="+")
    lv = sub.add_parser("live")
    lv.add_argument("gamedir"); lv.add_argument("name")
    lv.add_argument("--interval", type=float, default=1.5)
    lv.add_argument("--count", type=int, default=0, help="0: until stopped")
    lv.add_argument("--seed", type=int, default=2)
    p = sub.add_parser("player")
    p.add_argument("gamedir")
    p.add_argument("--map", default="Novia")
    p.add_argument("--x", type=float, default=0); p.add_argument("--y", type=float, default=0)
    p.add_argument("--z", type=float, default=0); p.add_argument("--orientation", type=int, default=-90)
    args = ap.parse_args()

    if args.cmd == "backlog":
        day = datetime.date.fromisoformat(args.date) if args.date else datetime.date.today()
        rng = random.Random(args.seed)
        start = datetime.datetime.combine(day, datetime.time(8, 0, 0))
        lines = []
        for i in range(args.lines):
            when = start + datetime.timedelta(seconds=i * 3)
            if when.date() != day:
                when = datetime.datetime.combine(day, datetime.time(23, 59, 59))
            lines.append("%s %s" % (stamp(when), body(rng, args.name)))
        append(log_path(args.gamedir, args.name, day), lines)
    elif args.cmd == "append":
        path = log_path(args.gamedir, args.name, datetime.date.today())
        for line in args.lines:
            append(path, ["%s %s" % (stamp(datetime.datetime.now()), line)])
    elif args.cmd == "live":
        rng = random.Random(args.seed)
        n = 0
        angle = 0.0
        while args.count == 0 or n < args.count:
            path = log_path(args.gamedir, args.name, datetime.date.today())
            append(path, ["%s %s" % (stamp(datetime.datetime.now()), body(rng, args.name))])
            angle += 0.2
            write_player(args.gamedir, "Novia", 200 * math.cos(angle), 10, 200 * math.sin(angle), -90)
            n += 1
            time.sleep(args.interval)
    elif args.cmd == "player":
        write_player(args.gamedir, args.map, args.x, args.y, args.z, args.orientation)
    return 0


if __name__ == "__main__":
    sys.exit(main())
