"""scripts/with-servers runs its servers, its window manager and the command on a home of their own:
a run that switches desktops leaves the caller's home, and the XDG folders the caller names, as
they were, and takes its own home away when it ends."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77
BINARY = {"picom": "picom", "kwin": "kwin_x11"}

# What the command under the servers does: what a test does to a desktop, and a write of its own.
COMMAND = r"""
wmctrl -m >/dev/null || { echo "no window manager"; exit 3; }
wmctrl -n 4 && wmctrl -s 1 || exit 4
for _ in $(seq 1 40); do wmctrl -d | grep -q '^1 *\*' && break; sleep 0.05; done
echo "desktops: $(wmctrl -d | wc -l), current: $(wmctrl -d | awk '$2 == "*" {print $1}')"
wmctrl -s 0
echo "home: $HOME"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" &&
  touch "$HOME/probe" "$XDG_CONFIG_HOME/probe" "$XDG_DATA_HOME/probe" "$XDG_CACHE_HOME/probe" \
    "$XDG_STATE_HOME/probe"
"""


def snapshot(root):
    """Every path under root with its kind, size and modification time."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            seen[os.path.relpath(path, root)] = (st.st_mode >> 12, st.st_size, st.st_mtime_ns)
    return seen


def differences(before, after):
    lines = []
    for path in sorted(set(before) | set(after)):
        if path not in before:
            lines.append("added    %s (%d bytes)" % (path, after[path][1]))
        elif path not in after:
            lines.append("removed  %s" % path)
        elif before[path] != after[path]:
            lines.append("changed  %s %r -> %r" % (path, before[path][1:], after[path][1:]))
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--with-servers", required=True)
    ap.add_argument("--wm", required=True)
    args = ap.parse_args()
    binary = BINARY.get(args.wm, args.wm)
    if not shutil.which(binary):
        print("SKIP: %s is not installed" % binary)
        return SKIP

    home = tempfile.mkdtemp(prefix="tarnwick-home-")
    try:
        # A lived-in home whose XDG folders lie apart from their defaults, as some users set them.
        for folder in (".config", ".local/share", ".cache", "xdg/config", "xdg/data", "xdg/cache",
                       "xdg/state"):
            os.makedirs(os.path.join(home, folder))
        with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DESKTOP_DIR="$HOME/Desktop"\n')
        env = dict(os.environ, HOME=home, TARNWICK_WM=args.wm,
                   XDG_CONFIG_HOME=os.path.join(home, "xdg/config"),
                   XDG_DATA_HOME=os.path.join(home, "xdg/data"),
                   XDG_CACHE_HOME=os.path.join(home, "xdg/cache"),
                   XDG_STATE_HOME=os.path.join(home, "xdg/state"))
        before = snapshot(home)
        # A group of its own, so that a run that hangs is stopped with every server it started.
        run = subprocess.Popen([args.with_servers, "sh", "-c", COMMAND], env=env, text=True,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            out, err = run.communicate(timeout=90)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGTERM)
            out, err = run.communicate()
            err = "timed out; " + err
        after = snapshot(home)
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print(out, end="")
    failures = []
    if run.returncode != 0:
        failures.append("the run under %s failed (%d): %s" % (args.wm, run.returncode, err.strip()))
    if "desktops: 4, current: 1" not in out:
        failures.append("four desktops, the second one current after a switch")
    own = [line[len("home: "):] for line in out.splitlines() if line.startswith("home: ")]
    if not own or own[0] == home:
        failures.append("the command runs on a home of its own (%r)" % own)
    elif os.path.exists(own[0]):
        failures.append("the run's own home is gone when it ends (%s)" % own[0])
    changed = differences(before, after)
    if changed:
        failures.append("the caller's home is left as it was:\n  " + "\n  ".join(changed))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
