#!/usr/bin/env python3
"""Start-up of QuorLine beside two floors built the same way: a bare Qt 6
dialog (three buttons and a log) and a dialog with the main window's widgets
(menu bar and menus, three buttons, the status line, the log, a tray icon
with its menu). Each runs on a private Xvfb through the xcb platform, with
no window manager and no session bus; the time is from the process's start
until its window is mapped (the X server's MapNotify, seen by xev on the
root window), and the resident size is read SETTLE seconds after that. The
programs take turns, A B C A B C ...; each figure is the median of RUNS runs
with its range. Needs Xvfb and xev (x11-utils).
Usage: bench/startup.py [BUILD_DIR] [RUNS] [SETTLE]"""
import os, queue, shutil, statistics, subprocess, sys, tempfile, threading, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
settle = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
for tool in ("Xvfb", "xev", "stdbuf"):
    if not shutil.which(tool):
        sys.exit(f"{tool} is not installed (scripts/setup.sh bench installs it)")


def start_x():
    """A private Xvfb; its process and display name."""
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return x, ":" + number


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmRSS"))


def measure(cmd, env, maps):
    while not maps.empty():
        maps.get_nowait()
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    try:
        mapped = maps.get(timeout=30) - start
        time.sleep(settle)
        return mapped, rss_kib(p.pid)
    except queue.Empty:
        sys.exit(f"no window was mapped by {cmd[0]}")
    finally:
        p.terminate()
        p.wait(timeout=10)


def show(name, values, unit, scale):
    v = sorted(x * scale for x in values)
    return f"{name} {statistics.median(v):7.1f} {unit} ({v[0]:.1f}-{v[-1]:.1f})"


def main():
    xvfb, display = start_x()
    xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, env=dict(os.environ, DISPLAY=display))
    maps = queue.Queue()

    def watch():
        for line in xev.stdout:
            if line.startswith("MapNotify"):
                maps.put(time.monotonic())

    threading.Thread(target=watch, daemon=True).start()
    time.sleep(0.5)  # xev has selected its events
    try:
        with tempfile.TemporaryDirectory() as d:
            hive = os.path.join(d, "hkcu.reg")
            with open(hive, "w") as f:
                f.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n'
                        '"version"="3.01"\n"connection"="Demo ISP"\n')
            runtime = os.path.join(d, "runtime")
            os.mkdir(runtime, 0o700)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QUORLINE_RAS_DIR=os.path.join(d, "ras"),
                       XDG_RUNTIME_DIR=runtime)
            for name in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QUORLINE_HIVE"):
                env.pop(name, None)
            programs = {
                "quorline": [f"{build}/src/quorline", "--hive", hive],
                "same-widgets floor": [f"{build}/bench/bench_bare_main_window"],
                "bare dialog": [f"{build}/bench/bench_bare_dialog"],
            }
            for cmd in programs.values():
                if not os.access(cmd[0], os.X_OK):
                    sys.exit(f"no {cmd[0]}: build the benchmarks first")
            figures = {name: ([], []) for name in programs}
            measure(programs["quorline"], env, maps)  # the first start fills the page cache
            for _ in range(runs):
                for name, cmd in programs.items():
                    mapped, rss = measure(cmd, env, maps)
                    figures[name][0].append(mapped)
                    figures[name][1].append(rss)
    finally:
        xev.terminate()
        xvfb.terminate()
        xev.wait(timeout=10)
        xvfb.wait(timeout=10)

    print(f"start to window mapped (Xvfb, xcb) and resident size {settle:g} s later; "
          f"median (min-max) of {runs} runs, taking turns")
    for name, (times, sizes) in figures.items():
        print(f"  {name:20s} {show('', times, 'ms', 1000)}   {show('RSS', sizes, 'MiB', 1 / 1024)}")
    ours = figures["quorline"]
    for floor in ("same-widgets floor", "bare dialog"):
        t = statistics.median(ours[0]) / statistics.median(figures[floor][0])
        m = statistics.median(ours[1]) / statistics.median(figures[floor][1])
        print(f"  quorline / {floor:18s} start-up {t:.2f}x   memory {m:.2f}x")


if __name__ == "__main__":
    main()
