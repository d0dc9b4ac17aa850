"""Drives the real program as a user would: under an X server with a window manager, through
window titles, the mouse and keyboard, menus, files written, and the sound server."""
import argparse
import ctypes
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


class XServer:
    """A connection of our own to the X server, for reading the properties of many windows several
    times a second: one xprop per window and look is too slow for that on a loaded machine.
    Each thread that reads opens its own."""

    _ulong, _long, _void = ctypes.c_ulong, ctypes.c_long, ctypes.c_void_p
    _handler = None
    STATES = {0: "Withdrawn", 1: "Normal", 3: "Iconic"}

    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        P = ctypes.POINTER
        x.XOpenDisplay.restype = self._void
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = self._ulong
        x.XDefaultRootWindow.argtypes = [self._void]
        x.XInternAtom.restype = self._ulong
        x.XInternAtom.argtypes = [self._void, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [self._void, self._ulong, self._ulong, self._long, self._long,
                                         ctypes.c_int, self._ulong, P(self._ulong), P(ctypes.c_int),
                                         P(self._ulong), P(self._ulong), P(self._void)]
        x.XQueryTree.argtypes = [self._void, self._ulong, P(self._ulong), P(self._ulong), P(self._void),
                                 P(ctypes.c_uint)]
        x.XFree.argtypes = [self._void]
        U, I = P(ctypes.c_uint), P(ctypes.c_int)
        x.XGetGeometry.argtypes = [self._void, self._ulong, P(self._ulong), I, I, U, U, U, U]
        x.XTranslateCoordinates.argtypes = [self._void, self._ulong, self._ulong, ctypes.c_int, ctypes.c_int,
                                            I, I, P(self._ulong)]
        x.XCloseDisplay.argtypes = [self._void]
        # Xlib's own handler ends the process at the first BadWindow, and windows come and go
        # between two requests; the failed request's status says enough.
        if XServer._handler is None:
            XServer._handler = ctypes.CFUNCTYPE(ctypes.c_int, self._void, self._void)(lambda d, e: 0)
            x.XSetErrorHandler.argtypes = [self._void]
            x.XSetErrorHandler(ctypes.cast(XServer._handler, self._void))
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = x.XDefaultRootWindow(self.display)
        self.atoms = {}

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.XInternAtom(self.display, name.encode(), 0)
        return self.atoms[name]

    def prop(self, wid, name):
        """A property's items (ints, or bytes for 8-bit ones); [] where it is not set, None where
        the window is gone."""
        kind, fmt, count, after, data = self._ulong(), ctypes.c_int(), self._ulong(), self._ulong(), self._void()
        status = self.x.XGetWindowProperty(self.display, wid, self.atom(name), 0, 4096, 0, 0,
                                           ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                           ctypes.byref(after), ctypes.byref(data))
        if status != 0:
            return None
        try:
            if not data.value or kind.value == 0:
                return []
            if fmt.value == 8:
                return ctypes.string_at(data.value, count.value)
            # 32-bit items come as C longs, 16-bit ones as shorts.
            item = self._long if fmt.value == 32 else ctypes.c_short
            return list((item * count.value).from_address(data.value))
        finally:
            if data.value:
                self.x.XFree(data)

    def tree(self, wid):
        """(parent, children from the bottom of the stack up), or None where the window is gone."""
        root, parent, children, count = self._ulong(), self._ulong(), self._void(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, wid, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        found = list((self._ulong * count.value).from_address(children.value)) if count.value else []
        if children.value:
            self.x.XFree(children)
        return parent.value, found

    def wm_state(self, wid):
        """The ICCCM state the manager set: Normal, Iconic, Withdrawn, none (not set) or gone."""
        items = self.prop(wid, "WM_STATE")
        if items is None:
            return "gone"
        return self.STATES.get(items[0], str(items[0])) if items else "none"

    def place(self, wid):
        """x, y, width, height of the window on the screen, or None where it is gone."""
        root, w, h, border, depth = self._ulong(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        x, y, child = ctypes.c_int(), ctypes.c_int(), self._ulong()
        if not self.x.XGetGeometry(self.display, wid, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                   ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return None
        if not self.x.XTranslateCoordinates(self.display, wid, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                            ctypes.byref(child)):
            return None
        return x.value, y.value, w.value, h.value

    def active(self):
        items = self.prop(self.root, "_NET_ACTIVE_WINDOW")
        return items[0] if items else None

    def stacking(self):
        """The managed windows from the bottom up, as the manager has them."""
        return self.prop(self.root, "_NET_CLIENT_LIST_STACKING") or []

    def top_level(self, wid):
        """The child of the root that holds the window: its frame, or itself where unframed."""
        while True:
            t = self.tree(wid)
            if t is None:
                return None
            if t[0] == self.root or t[0] == 0:
                return wid
            wid = t[0]

    def root_children(self):
        """The root's children from the bottom of the stack up, as the server draws them."""
        t = self.tree(self.root)
        return t[1] if t else []


class Session:
    def __init__(self, description):
        ap = argparse.ArgumentParser(description=description)
        ap.add_argument("--exe", required=True)
        ap.add_argument("--run-dir", required=True)
        ap.add_argument("--out", required=True, help="folder for screenshots")
        ap.add_argument("--tools", required=True)
        self.args = ap.parse_args()
        # The program starts in a folder of its own, so paths given from here must not be relative.
        for name in ("exe", "run_dir", "out", "tools"):
            setattr(self.args, name, os.path.abspath(getattr(self.args, name)))
        if not os.environ.get("DISPLAY"):
            print("SKIP: needs an X server (run under scripts/with-servers)")
            sys.exit(SKIP)
        os.makedirs(self.args.out, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="tarnwick-e2e-")
        self.folder = os.path.join(self.tmp, "work")
        self.game = os.path.join(self.tmp, "game")
        self.proc = None
        self.others = []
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
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.proc = subprocess.Popen([self.args.exe], cwd=self.folder, env=env,
                                     stdout=open(os.path.join(self.tmp, "stdout.txt"), "w"),
                                     stderr=subprocess.STDOUT)

    def start_other(self, args):
        """Another program beside ours, ended with the test."""
        self.others.append(subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return self.others[-1]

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

    # --- what the windows show, read through the accessibility bus ---------------------
    def app_node(self, timeout=10):
        import pyatspi
        end = time.time() + timeout
        while time.time() < end:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == "tarnwick":
                    return app
            time.sleep(0.3)
        raise RuntimeError("the program is not on the accessibility bus")

    def window_node(self, title_pattern):
        app = self.app_node()
        for i in range(app.childCount):
            win = app.getChildAtIndex(i)
            if win is not None and re.search(title_pattern, win.name or ""):
                return win
        raise RuntimeError("no window %r on the accessibility bus" % title_pattern)

    @staticmethod
    def find(node, role, depth=0):
        """Every descendant with the role name given, depth first, in child order."""
        found = []
        if depth > 12 or node is None:
            return found
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRoleName() == role:
                found.append(child)
            found.extend(Session.find(child, role, depth + 1))
        return found

    def tabs(self, window):
        """(tab texts, page nodes) of the outermost tab widget of a window."""
        level = [window]
        while level:
            for node in level:
                for i in range(node.childCount):
                    child = node.getChildAtIndex(i)
                    if child is not None and child.getRoleName() == "page tab list":
                        names = [t.name for t in self.find(child, "page tab")]
                        stacks = [node.getChildAtIndex(j) for j in range(node.childCount)]
                        stack = [n for n in stacks if n is not None and n.getRoleName() == "layered pane"][0]
                        return names, [stack.getChildAtIndex(j) for j in range(stack.childCount)]
            level = [n.getChildAtIndex(i) for n in level for i in range(n.childCount) if n.getChildAtIndex(i)]
        raise RuntimeError("no tab widget in %r" % window.name)

    def list_items(self, node):
        lists = [node] if node.getRoleName() == "list" else self.find(node, "list")
        return [item.name for item in self.find(lists[0], "list item")] if lists else []

    def table_rows(self, node):
        tables = [node] if node.getRoleName() == "table" else self.find(node, "table")
        if not tables:
            return []
        table = tables[0].queryTable()
        return [[(table.getAccessibleAt(r, c).name if table.getAccessibleAt(r, c) else "")
                 for c in range(table.nColumns)] for r in range(table.nRows)]

    def main_page(self, character, tab_text):
        names, pages = self.tabs(self.window_node("^Tarnwick - " + re.escape(character)))
        return pages[names.index(tab_text)]

    # --- sound ---------------------------------------------------------------------------
    def record_peak(self, seconds, action=None):
        """Records the null sink's monitor while `action` runs; the loudest sample, 0..32767."""
        rec = subprocess.Popen(["parec", "--device=tarnwick_null.monitor", "--raw", "--format=s16le",
                                "--channels=2", "--rate=44100", "--latency-msec=20"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        if action:
            action()
        time.sleep(seconds)
        rec.terminate()
        data = rec.communicate()[0]
        import array
        samples = array.array("h", data[: len(data) // 2 * 2])
        return max((abs(v) for v in samples), default=0)

    # --- results -----------------------------------------------------------------------
    def check(self, condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            self.failures.append(what)

    def finish(self):
        self.stop()
        for other in self.others:
            if other.poll() is None:
                other.kill()
                other.wait()
        if self.failures:
            print("%d check(s) failed:" % len(self.failures))
            for what in self.failures:
                print("  " + what)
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
