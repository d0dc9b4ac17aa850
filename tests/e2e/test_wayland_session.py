#!/usr/bin/env python3
"""Starts the program as a Wayland session would, with XDG_SESSION_TYPE=wayland and a
WAYLAND_DISPLAY, where Qt picks its wayland platform when it is installed. A native Wayland
client can neither place its windows nor keep them on top, so where the user chose no platform
the program runs on the X server, and its main window shows there at the place asked and stores
that place on close. A platform the user chose, by QT_QPA_PLATFORM or -platform, is the one
loaded, and without an X display Qt's own choice stands."""
import glob
import os
import re
import shutil
import subprocess
import sys
import time

from tarnwick_e2e import SKIP, run

WAYLAND = {"XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": "wayland-0"}


def platforms(pid):
    """The file names of the platform plugins a process has mapped."""
    try:
        with open("/proc/%d/maps" % pid) as f:
            return {os.path.basename(m) for m in re.findall(r"\S*/platforms/\S+\.so", f.read())}
    except OSError:
        return set()


def start(s, env_changes, args=(), drop=("QT_QPA_PLATFORM",)):
    env = dict(os.environ, **env_changes)
    for name in drop:
        env.pop(name, None)
    out = open(os.path.join(s.tmp, "stdout.txt"), "w")
    s.proc = subprocess.Popen([s.args.exe] + list(args), cwd=s.folder, env=env, stdout=out,
                              stderr=subprocess.STDOUT)


def wait_platform(s, timeout=15):
    end = time.time() + timeout
    while time.time() < end and s.proc.poll() is None:
        loaded = platforms(s.proc.pid)
        if loaded:
            time.sleep(1.0)  # a plugin that fails is followed by the next in Qt's list
            return platforms(s.proc.pid)
        time.sleep(0.1)
    return set()


def body(s):
    s.write_settings("Hero", "MAINWINDOWSETTINGS=[200,150,760,420,1,1]\n")

    # The session this program would otherwise leave: the plugin must be there to be passed over.
    start(s, WAYLAND)
    wid = s.wait_window("^Tarnwick - Hero")
    with open("/proc/%d/maps" % s.proc.pid) as f:
        xcb = re.search(r"\S*/platforms/libqxcb\.so", f.read())
    if not xcb or not glob.glob(os.path.join(os.path.dirname(xcb.group(0)), "libqwayland*.so")):
        s.stop()
        shutil.rmtree(s.tmp, ignore_errors=True)
        print("SKIP: Qt's wayland platform is not installed (Debian: qtwayland5)")
        sys.exit(SKIP)
    loaded = platforms(s.proc.pid)
    s.check(not any(p.startswith("libqwayland") for p in loaded),
            "in a Wayland session the program runs on xcb and loads no wayland platform: %s" % sorted(loaded))
    s.close_via_wm(wid)
    # A sanitized build on a loaded machine can take its time over the close.
    code = s.wait_exit(timeout=60)
    s.check(code == 0, "the program ended with 0 after the close (%r)" % code)
    m = re.search(r"^MAINWINDOWSETTINGS=\[(-?\d+),(-?\d+),", s.read_settings(), re.M)
    s.check(m is not None and (int(m.group(1)), int(m.group(2))) == (200, 150),
            "the place stored on close is the one asked (%s)" % (m and m.group(0)))

    # The user's own choice of platform, in the two ways Qt takes it.
    for what, env_changes, args in [
        ("QT_QPA_PLATFORM=offscreen", dict(WAYLAND, QT_QPA_PLATFORM="offscreen"), ()),
        ("-platform offscreen", WAYLAND, ("-platform", "offscreen")),
    ]:
        start(s, env_changes, args, drop=() if "QT_QPA_PLATFORM" in env_changes else ("QT_QPA_PLATFORM",))
        loaded = wait_platform(s)
        s.check(loaded == {"libqoffscreen.so"}, "with %s the offscreen platform alone is loaded: %s"
                % (what, sorted(loaded)))
        s.stop()

    # No X display: nothing to run on but Wayland, so the program tries it first as Qt would.
    env = dict(WAYLAND, QT_DEBUG_PLUGINS="1")
    start(s, env, drop=("QT_QPA_PLATFORM", "DISPLAY"))
    code = s.wait_exit(timeout=20)
    s.stop()
    text = open(os.path.join(s.tmp, "stdout.txt"), errors="replace").read()
    tried = re.findall(r'loaded library "\S*/platforms/(\w+)[^"]*"', text)
    s.check(code != 0 and tried[:1] == ["libqwayland"],
            "without an X display Qt's choice stands: wayland tried first (tried %r, ended with %r)"
            % (tried, code))


run(__doc__, body)
