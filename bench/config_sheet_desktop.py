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
Each run takes five turns, A B C D E: the program on the desktop (OPENINGS
openings, with the lists of bench_config_sheet: 256 accounts, 17 programs),
bench_config_sheet offscreen (its own ten openings), the floor
bench_bare_sheet (a bare Qt dialog with a tab widget of five pages) on the
same desktop, then the program and the floor on a second Xvfb with no window
manager, which tells the window manager's share from X's and the program's.
Each figure is the median over the runs of each run's median, with the least
and greatest run median. Beside them, where the time goes: when the sheet's
window was made (CreateNotify), taken in by the window manager (its
ReparentNotify into a frame), its frame mapped, first drawn; after OK, when
the program unmapped the window and when the frame went.
Needs Xvfb, openbox and python3-xlib (scripts/setup.sh bench); run with the
system's Python, which has the Xlib module: bench/config_sheet_desktop.sh.
Usage: config_sheet_desktop.py [BUILD_DIR] [RUNS] [OPENINGS]"""
import math, os, re, select, shutil, statistics, subprocess, sys, tempfile, time

from Xlib import X, XK, Xatom, display
from Xlib.ext import damage, xtest
from Xlib.protocol import event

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
    """A private Xvfb with openbox (or with no window manager), and one
    connection to it that sends the input and watches the frames the window
    manager maps and unmaps (with none, the windows themselves)."""

    def __init__(self, work, wm=True):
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
        self.wm = None
        try:
            self.connect(work, wm)
        except BaseException:
            self.close()
            raise

    def connect(self, work, wm):
        self.d = display.Display(self.name)
        # A window may go before it is looked at, and one for input only
        # has no drawings: neither is a fault of the bench.
        self.d.set_error_handler(lambda error, request: None)
        self.root = self.d.screen().root
        self.atom = {n: self.d.intern_atom(n) for n in
                     ("_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING")}
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
        self.d.damage_query_version()
        self.frames = {}  # frame -> [client, title]
        self.stamps = {}  # (what, window) -> time
        self.code = {}
        if wm:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.name,
                                       HOME=work), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.wait(lambda e: self.root.get_full_property(self.atom["_NET_SUPPORTING_WM_CHECK"],
                                                            X.AnyPropertyType), "the window manager")

    def close(self):
        for p in (self.wm, self.xvfb):
            if p:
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

    def watch(self, frame, client):
        """A client's drawings and its own unmapping are watched from now on."""
        self.frames[frame.id] = [client, self.title(client)]
        client.change_attributes(event_mask=X.StructureNotifyMask)
        client.damage_create(damage.DamageReportNonEmpty)

    def note(self, e, t):
        """Keeps the frames' clients and titles current, and the times each
        top-level window was made, taken in by the window manager (put in a
        frame) and unmapped by its program."""
        if e.type == X.CreateNotify and e.parent.id == self.root.id:
            self.stamps[("made", e.window.id)] = t
            if not self.wm:
                self.watch(e.window, e.window)
        elif e.type == X.ReparentNotify and e.parent.id != self.root.id:
            self.stamps[("framed", e.window.id)] = t
            self.watch(e.parent, e.window)
        elif e.type == X.MapNotify and not self.wm and e.window.id in self.frames:
            self.frames[e.window.id][1] = self.title(e.window)  # its title is set by now
        elif e.type == X.UnmapNotify and e.event.id == e.window.id:
            self.stamps[("unmapped", e.window.id)] = t
        elif type(e).__name__ == "DamageNotify":
            self.stamps.setdefault(("drawn", e.drawable.id), t)

    def wait(self, done, what, timeout=TIMEOUT):
        """The event (and its time) that done accepts; done(None) is asked first."""
        if done(None):
            return None, time.monotonic()
        for e, t in self.events(time.monotonic() + timeout):
            self.note(e, t)
            if done(e):
                return e, t
        raise RuntimeError(f"no {what} in {timeout} s")

    def mapped(self, pattern, what):
        """Waits for a frame whose client's title matches to be mapped."""
        e, t = self.wait(lambda e: e is not None and e.type == X.MapNotify and
                         re.match(pattern, self.frames.get(e.window.id, [None, ""])[1]), what)
        return e.window.id, self.frames[e.window.id][0], t

    def active(self):
        if not self.wm:
            focus = self.d.get_input_focus().focus
            return focus if isinstance(focus, int) else focus.id
        p = self.root.get_full_property(self.atom["_NET_ACTIVE_WINDOW"], X.AnyPropertyType)
        return p.value[0] if p and len(p.value) else 0

    def activate(self, client):
        """Asks the window manager to activate client (with none, gives it
        the focus) and waits until it has."""
        if self.wm:
            self.root.send_event(event.ClientMessage(window=client, client_type=self.atom["_NET_ACTIVE_WINDOW"],
                                                     data=(32, [2, X.CurrentTime, 0, 0, 0])),
                                 event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        else:
            client.set_input_focus(X.RevertToParent, X.CurrentTime)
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
        for e, t in self.events(time.monotonic() + seconds):
            self.note(e, t)


# The times of an opening, from the command (or from OK): the name of each,
# and what the breakdown of the report says of it.
SHOW = [("made", "the program made the sheet's window"), ("framed", "the window manager took it in"),
        ("mapped", "the frame mapped"), ("drawn", "the program drew the sheet")]
HIDE = [("unmapped", "the program unmapped the sheet"), ("gone", "the window manager unmapped its frame")]


def open_and_apply(desk, main, sheet_title):
    """One opening: the sheet from the main window's Settings menu, its five
    pages visited, then OK. Its times, by name."""
    desk.activate(main)
    desk.settle(0.2)
    desk.keys("Alt_L", "s")
    desk.settle(0.3)
    desk.keys("Up")
    desk.settle(0.15)
    asked = desk.keys("Return")
    frame, client, mapped = desk.mapped("^" + re.escape(sheet_title) + "$", "sheet")
    if desk.wm:
        desk.wait(lambda e: ("drawn", client.id) in desk.stamps, "drawing of the sheet")
        desk.wait(lambda e: desk.active() == client.id, "the sheet active")
    else:
        # With no window manager no one gives the sheet the focus, and the
        # toolkit draws a new window when it gets it (or a second later):
        # its drawing is not timed there.
        desk.activate(client)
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
    stamp = lambda what: desk.stamps.get((what, client.id), math.nan)
    times = {"mapped": mapped - asked, "gone": gone - ok, "unmapped": stamp("unmapped") - ok}
    for what in ("made", "framed", "drawn"):
        times[what] = stamp(what) - asked
    if not desk.wm:
        times["drawn"] = math.nan
    return times


def run_desktop(desk, argv, env, main_title, sheet_title):
    """The program's openings on the desktop: the median of each time."""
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
    desk.stamps.clear()
    return {what: statistics.median(t[what] for t in times) for what in times[0]}


def run_offscreen():
    out = subprocess.run([offscreen], capture_output=True, text=True, check=True).stdout
    return {"shown": float(re.search(r"command to sheet shown median ([0-9.]+)", out).group(1)),
            "gone": float(re.search(r"lists as stored: median ([0-9.]+)", out).group(1))}


def main():
    work = tempfile.mkdtemp(prefix="quorline-sheet-bench.")
    desks = []
    try:
        measure_all(work, desks)
    finally:
        for desk in desks:
            desk.close()
        shutil.rmtree(work, ignore_errors=True)


def measure_all(work, desks):
    desks.append(Desktop(work))
    desks.append(Desktop(work, wm=False))
    desk, bare = desks
    folders = iter(range(1 << 30))

    def state():
        """A folder of the program's own state, with the offscreen bench's lists."""
        folder = os.path.join(work, str(next(folders)))
        os.makedirs(os.path.join(folder, "xdg"), mode=0o700)
        subprocess.run([offscreen, "--seed", os.path.join(folder, "hkcu.reg")], check=True)
        return folder

    def run_ours(on):
        folder = state()
        env = {"XDG_RUNTIME_DIR": os.path.join(folder, "xdg"), "QUORLINE_RAS_DIR": os.path.join(folder, "ras"),
               "XDG_CONFIG_HOME": os.path.join(folder, "config")}
        return run_desktop(on, [ours, "--hive", os.path.join(folder, "hkcu.reg")], env, "QuorLine",
                           "QuorLine Settings")

    def run_floor(on):
        return run_desktop(on, [floor], {"XDG_RUNTIME_DIR": os.path.join(state(), "xdg")}, "Floor V3.01",
                           "Floor Settings")

    # The turns of a run, in order: a name and what it measures.
    turns = [("ours", lambda: run_ours(desk)), ("offscreen", run_offscreen), ("floor", lambda: run_floor(desk)),
             ("ours, no window manager", lambda: run_ours(bare)),
             ("floor, no window manager", lambda: run_floor(bare))]
    results = {name: [] for name, _ in turns}
    for run in range(runs):
        for name, measure in turns:
            results[name].append(measure())
        print(f"run {run + 1}: " + "; ".join(
            name + " " + " ".join(f"{what} {v:.4f}" for what, v in results[name][-1].items())
            for name in results), flush=True)
    for desk in (desk, bare):
        desk.close()
    desks.clear()

    def figure(name, what):
        v = [r[what] for r in results[name]]
        return statistics.median(v), min(v), max(v)

    def line(label, f):
        if not math.isnan(f[0]):
            print(f"{label}: median {f[0]:.4f} s (min {f[1]:.4f}, max {f[2]:.4f})")

    print(f"\nmedians of {runs} runs' medians ({openings} openings on a display, ten offscreen):")
    for label, what in (("command to sheet mapped", "mapped"), ("command to sheet drawn", "drawn"),
                        ("OK with five pages visited to sheet gone", "gone")):
        for name in ("ours", "floor", "ours, no window manager", "floor, no window manager"):
            line(f"Xvfb, {name}: {label}", figure(name, what))
    line("offscreen, ours: command to sheet shown", figure("offscreen", "shown"))
    line("offscreen, ours: OK with five pages visited, lists as stored", figure("offscreen", "gone"))
    for what, offscreen_what in (("mapped", "shown"), ("drawn", "shown"), ("gone", "gone")):
        ours_f = figure("ours", what)[0]
        print(f"{what}: ours with openbox / offscreen {ours_f / figure('offscreen', offscreen_what)[0]:.1f}x, "
              f"/ the floor with openbox {ours_f / figure('floor', what)[0]:.2f}x")
    names = ("ours", "floor", "ours, no window manager", "floor, no window manager")
    print(f"\nwhere the time goes, medians of the run medians (s), {' / '.join(names)}:")
    for start, stages in (("command", SHOW), ("OK", HIDE)):
        for what, label in stages:
            print(f"  {start} to {label}: " + " / ".join(
                "-" if math.isnan(figure(n, what)[0]) else f"{figure(n, what)[0]:.4f}" for n in names))


main()
