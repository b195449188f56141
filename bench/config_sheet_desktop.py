"""The settings sheet's two times on a desktop, beside the same build's
offscreen figures and a floor. On a virtual display with a real window
manager (Xvfb and openbox) and the xcb platform, one long-lived process
(this one) drives the program with X input through XTEST and reads the
window manager's frames on the same connection, so no process start sits in
a figure. Times, as the user sees them:
  shown    the Return on the Configuration menu item to the sheet's frame
           mapped (and to the sheet's first drawing, its first Damage);
  gone     OK (the Return in the sheet, after Ctrl+Tab has visited all five
           pages) to the sheet's frame unmapped.
Each run takes three turns, A B C: the program on the desktop (OPENINGS
openings, with the lists of bench_config_sheet: 256 accounts, 17 programs),
bench_config_sheet offscreen (its own ten openings), and the floor
bench_bare_sheet (a bare Qt dialog with a tab widget of five pages) on the
same desktop. Each figure is the median over the runs of each run's median,
with the least and greatest run median.
Needs Xvfb, openbox and python3-xlib (scripts/setup.sh bench); run with the
system's Python, which has the Xlib module: bench/config_sheet_desktop.sh.
Usage: config_sheet_desktop.py [BUILD_DIR] [RUNS] [OPENINGS]"""
import os, re, select, shutil, statistics, subprocess, sys, tempfile, time

from Xlib import X, XK, Xatom, display
from Xlib.ext import damage, xtest

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
openings = int(sys.argv[3]) if len(sys.argv) > 3 else 10
ours = os.path.join(build, "src", "quorline")
offscreen = os.path.join(build, "bench", "bench_config_sheet")
floor = os.path.join(build, "bench", "bench_bare_sheet")
for program in (ours, offscreen, floor):
    if not os.access(program, os.X_OK):
        sys.exit(f"no {program}: build it first")
for tool in ("Xvfb", "openbox"):
    if not shutil.which(tool):
        sys.exit(f"{tool} is not installed (scripts/setup.sh bench installs it)")
TIMEOUT = 10.0


class Desktop:
    """A private Xvfb with openbox, and one connection to it that sends the
    input and watches the frames the window manager maps and unmaps."""

    def __init__(self, work):
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.xvfb.kill()
            sys.exit("Xvfb did not start")
        self.name = ":" + number
        self.d = display.Display(self.name)
        self.root = self.d.screen().root
        self.atom = {n: self.d.intern_atom(n) for n in
                     ("_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING")}
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
        self.d.damage_query_version()
        self.frames = {}  # frame -> [client, title]
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.name,
                                   HOME=work), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait(lambda e: self.root.get_full_property(self.atom["_NET_SUPPORTING_WM_CHECK"], X.AnyPropertyType),
                  "the window manager")
        self.code = {}

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()

    def title(self, window):
        for name, kind in ((self.atom["_NET_WM_NAME"], self.atom["UTF8_STRING"]), (Xatom.WM_NAME, Xatom.STRING)):
            try:
                p = window.get_full_property(name, kind)
            except Exception:  # the window went in the meantime
                return ""
            if p and p.value:
                v = p.value
                return v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)
        return ""

    def events(self, until):
        """Events as they arrive, each with the time it was read, until the
        monotonic time until."""
        while True:
            # Stamped as read from the socket, before any is looked at (a
            # look may make a round trip).
            read = time.monotonic()
            for e in [self.d.next_event() for _ in range(self.d.pending_events())]:
                yield e, read
            left = until - time.monotonic()
            if left <= 0:
                return
            select.select([self.d.fileno()], [], [], left)

    def note(self, e):
        """Keeps the frames' clients and titles current; a reparented
        window's drawings are watched from then on."""
        if e.type == X.ReparentNotify and e.parent.id != self.root.id:
            self.frames[e.parent.id] = [e.window, self.title(e.window)]
            e.window.damage_create(damage.DamageReportNonEmpty)

    def wait(self, done, what, timeout=TIMEOUT):
        """The event (and its time) that done accepts; done(None) is asked first."""
        if done(None):
            return None, time.monotonic()
        for e, t in self.events(time.monotonic() + timeout):
            self.note(e)
            if done(e):
                return e, t
        raise RuntimeError(f"no {what} in {timeout} s")

    def frame_of(self, pattern):
        for frame, (client, title) in self.frames.items():
            if re.match(pattern, title):
                return frame, client
        return None, None

    def mapped(self, pattern, what):
        """Waits for a frame whose client's title matches to be mapped."""
        e, t = self.wait(lambda e: e is not None and e.type == X.MapNotify and
                         re.match(pattern, self.frames.get(e.window.id, [None, ""])[1]), what)
        return e.window.id, self.frames[e.window.id][0], t

    def active(self):
        p = self.root.get_full_property(self.atom["_NET_ACTIVE_WINDOW"], X.AnyPropertyType)
        return p.value[0] if p and len(p.value) else 0

    def activate(self, client):
        """Asks the window manager to activate client and waits until it has."""
        from Xlib.protocol import event
        self.root.send_event(event.ClientMessage(window=client, client_type=self.atom["_NET_ACTIVE_WINDOW"],
                                                 data=(32, [2, X.CurrentTime, 0, 0, 0])),
                             event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()
        self.wait(lambda e: self.active() == client.id, "activation")

    def keycode(self, name):
        if name not in self.code:
            self.code[name] = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        return self.code[name]

    def keys(self, *names):
        """Presses the keys in turn and lets them go in reverse (a chord),
        flushed at once; the time it was sent."""
        for n in names:
            xtest.fake_input(self.d, X.KeyPress, self.keycode(n))
        for n in reversed(names):
            xtest.fake_input(self.d, X.KeyRelease, self.keycode(n))
        t = time.monotonic()
        self.d.flush()
        return t

    def settle(self, seconds):
        """Lets the program and the window manager go idle, keeping track of frames."""
        for e, _ in self.events(time.monotonic() + seconds):
            self.note(e)


def open_and_apply(desk, main, sheet_title):
    """One opening: the sheet from the main window's Settings menu, its five
    pages visited, then OK. The two times and the first drawing's."""
    desk.activate(main)
    desk.settle(0.2)
    desk.keys("Alt_L", "s")
    desk.settle(0.3)
    desk.keys("Up")
    desk.settle(0.15)
    pattern = "^" + re.escape(sheet_title) + "$"
    asked = desk.keys("Return")
    frame, client, shown = desk.mapped(pattern, "sheet")
    _, painted = desk.wait(lambda e: e is not None and type(e).__name__ == "DamageNotify" and
                           e.drawable.id == client.id, "drawing of the sheet")
    desk.wait(lambda e: desk.active() == client.id, "the sheet active")
    desk.settle(0.3)
    for _ in range(4):
        desk.keys("Control_L", "Tab")
        desk.settle(0.15)
    desk.settle(0.2)
    ok = desk.keys("Return")
    _, gone = desk.wait(lambda e: e is not None and e.type in (X.UnmapNotify, X.DestroyNotify) and
                        e.window.id == frame, "sheet unmapped")
    desk.frames.pop(frame, None)
    desk.settle(0.2)
    return shown - asked, painted - asked, gone - ok


def run_desktop(desk, argv, env, main_title, sheet_title):
    """The program's openings on the desktop: medians of the three times."""
    p = subprocess.Popen(argv, env=dict(os.environ, DISPLAY=desk.name, QT_QPA_PLATFORM="xcb", **env),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        _, main, _ = desk.mapped("^" + re.escape(main_title), "main window")
        desk.settle(1.0)
        times = [open_and_apply(desk, main, sheet_title) for _ in range(openings)]
    finally:
        p.terminate()
        p.wait()
    desk.settle(0.2)
    desk.frames.clear()
    return [statistics.median(t[i] for t in times) for i in range(3)]


def run_offscreen():
    out = subprocess.run([offscreen], capture_output=True, text=True, check=True).stdout
    shown = float(re.search(r"command to sheet shown median ([0-9.]+)", out).group(1))
    gone = float(re.search(r"lists as stored: median ([0-9.]+)", out).group(1))
    return shown, gone


def main():
    work = tempfile.mkdtemp(prefix="quorline-sheet-bench.")
    desk = Desktop(work)
    results = {"ours": [], "offscreen": [], "floor": []}
    try:
        for run in range(runs):
            state = os.path.join(work, f"run{run}")
            os.makedirs(os.path.join(state, "xdg"), mode=0o700)
            hive = os.path.join(state, "hkcu.reg")
            subprocess.run([offscreen, "--seed", hive], check=True)
            env = {"XDG_RUNTIME_DIR": os.path.join(state, "xdg"), "QUORLINE_RAS_DIR": os.path.join(state, "ras"),
                   "XDG_CONFIG_HOME": os.path.join(state, "config")}
            results["ours"].append(run_desktop(desk, [ours, "--hive", hive], env, "QuorLine", "QuorLine Settings"))
            results["offscreen"].append(run_offscreen())
            results["floor"].append(run_desktop(desk, [floor], {"XDG_RUNTIME_DIR": os.path.join(state, "xdg")},
                                                "Floor V3.01", "Floor Settings"))
            print(f"run {run + 1}: ours shown {results['ours'][-1][0]:.4f} painted {results['ours'][-1][1]:.4f} "
                  f"gone {results['ours'][-1][2]:.4f}; offscreen shown {results['offscreen'][-1][0]:.4f} "
                  f"gone {results['offscreen'][-1][1]:.4f}; floor shown {results['floor'][-1][0]:.4f} "
                  f"painted {results['floor'][-1][1]:.4f} gone {results['floor'][-1][2]:.4f}", flush=True)
    finally:
        desk.close()
        shutil.rmtree(work, ignore_errors=True)

    def figure(name, index):
        v = [r[index] for r in results[name]]
        return statistics.median(v), min(v), max(v)

    def line(label, f):
        print(f"{label}: median {f[0]:.4f} s (min {f[1]:.4f}, max {f[2]:.4f})")

    print(f"\nmedians of {runs} runs' medians ({openings} openings on the desktop, ten offscreen):")
    rows = [("command to sheet mapped", "ours", 0, "floor", 0), ("command to sheet drawn", "ours", 1, "floor", 1),
            ("OK with five pages visited to sheet gone", "ours", 2, "floor", 2)]
    for label, a, i, b, j in rows:
        line(f"desktop, ours: {label}", figure(a, i))
        line(f"desktop, floor: {label}", figure(b, j))
    line("offscreen, ours: command to sheet shown", figure("offscreen", 0))
    line("offscreen, ours: OK with five pages visited, lists as stored", figure("offscreen", 1))
    for label, i, j in (("mapped", 0, 0), ("drawn", 1, 0), ("gone", 2, 1)):
        print(f"ours desktop / offscreen, {label}: {figure('ours', i)[0] / figure('offscreen', j)[0]:.1f}x; "
              f"ours / floor on the desktop: {figure('ours', i)[0] / figure('floor', i)[0]:.2f}x")


main()
