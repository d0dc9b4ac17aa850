"""Drives the real program as a user would: under an X server with a window manager, through
window titles, the mouse and keyboard, menus, files written, and the sound server."""
import argparse
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


class Session:
    def __init__(self, description):
        ap = argparse.ArgumentParser(description=description)
        ap.add_argument("--exe", required=True)
        ap.add_argument("--run-dir", required=True)
        ap.add_argument("--out", required=True, help="folder for screenshots")
        ap.add_argument("--tools", required=True)
        self.args = ap.parse_args()
        if not os.environ.get("DISPLAY"):
            print("SKIP: needs an X server (run under scripts/with-servers)")
            sys.exit(SKIP)
        os.makedirs(self.args.out, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="tarnwick-e2e-")
        self.folder = os.path.join(self.tmp, "work")
        self.game = os.path.join(self.tmp, "game")
        self.proc = None
        self.failures = []
        shutil.copytree(self.args.run_dir, self.folder)
        os.makedirs(os.path.join(self.game, "ChatLogs"), exist_ok=True)

    # --- preparing the folders -------------------------------------------------------------
    def log_path(self, character, day=None):
        day = day or datetime.date.today()
        return os.path.join(self.game, "ChatLogs", "SotAChatLog_%s_%s.txt" % (character, day.isoformat()))

    def fakegame(self, *args):
        subprocess.run([sys.executable, os.path.join(self.args.tools, "fakegame.py")] + list(args), check=True)

    def write_settings(self, character, extra=""):
        with open(os.path.join(self.folder, "settings.cfg"), "w", newline="\n") as f:
            f.write("CHARACTERNAME=[%s]\nAPPDATAPATH=[%s/]\nPARSECURRENTDAY=[1]\nVERSION=[0.5.1]\n%s"
                    % (character, self.game, extra))

    def read_settings(self):
        with open(os.path.join(self.folder, "settings.cfg"), encoding="utf-8", errors="replace") as f:
            return f.read()

    # --- the program -------------------------------------------------------------------
    def start(self):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        self.proc = subprocess.Popen([self.args.exe], cwd=self.folder, env=env,
                                     stdout=open(os.path.join(self.tmp, "stdout.txt"), "w"),
                                     stderr=subprocess.STDOUT)

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    # --- windows -----------------------------------------------------------------------
    def x(self, *args, check=False):
        r = subprocess.run(list(args), capture_output=True, text=True)
        if check and r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(args), r.stderr))
        return r.stdout.strip()

    def windows(self, pattern):
        out = self.x("xdotool", "search", "--onlyvisible", "--name", pattern)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, pattern, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            found = self.windows(pattern)
            if found:
                return found[0]
            if self.proc and self.proc.poll() is not None:
                raise RuntimeError("the program ended early with %s" % self.proc.returncode)
            time.sleep(0.2)
        raise RuntimeError("no window matching %r appeared" % pattern)

    def title(self, wid):
        return self.x("xdotool", "getwindowname", str(wid))

    def geometry(self, wid):
        out = self.x("xdotool", "getwindowgeometry", "--shell", str(wid))
        vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])

    def screenshot(self, name, wid=None):
        path = os.path.join(self.args.out, name + ".png")
        self.x("import", "-window", str(wid) if wid else "root", path)
        return path

    def close_via_wm(self, wid):
        self.x("wmctrl", "-i", "-c", hex(wid))

    def click(self, x, y, button=1):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "80", *keys)

    def type_text(self, text):
        self.x("xdotool", "type", "--delay", "20", text)

    def show_tab(self, wid, steps_down):
        """Picks a page of the main window through its right-click menu, "View Tab"."""
        x, y, w, h = self.geometry(wid)
        self.click(x + w - 20, y + h - 30, button=3)
        time.sleep(0.6)
        self.key("Down", "Down", "Right")
        time.sleep(0.4)
        self.key(*(["Down"] * steps_down), "Return")
        time.sleep(0.5)

    def export_visible(self, wid, path):
        """Exports what the main window shows through "&Export" -> "&Current Visible Table (csv)"."""
        if os.path.exists(path):
            os.remove(path)
        x, y, w, h = self.geometry(wid)
        self.click(x + 22, y + 9)
        time.sleep(0.6)
        self.key("Down", "Return")
        dialog = self.wait_window("^Save as csv$", timeout=10)
        time.sleep(0.8)
        self.x("xdotool", "windowactivate", "--sync", str(dialog))
        self.key("ctrl+a")
        self.type_text(path)
        self.key("Return")
        end = time.time() + 10
        while time.time() < end and not os.path.exists(path):
            time.sleep(0.2)
        time.sleep(0.3)
        if not os.path.exists(path):
            raise RuntimeError("the export wrote no file")
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    # --- results -----------------------------------------------------------------------
    def check(self, condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            self.failures.append(what)

    def finish(self):
        self.stop()
        if self.failures:
            print("stdout/stderr of the program:")
            try:
                print(open(os.path.join(self.tmp, "stdout.txt")).read()[-4000:])
            except OSError:
                pass
            shutil.rmtree(self.tmp, ignore_errors=True)
            sys.exit(1)
        shutil.rmtree(self.tmp, ignore_errors=True)
        sys.exit(0)


def run(description, body):
    s = Session(description)
    try:
        body(s)
    except Exception as e:  # a harness failure is a test failure, with its reason
        s.check(False, "harness: %s" % e)
    s.finish()
