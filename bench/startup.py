#!/usr/bin/env python3
"""Start-up time (process start to main window shown, offscreen) and resident
memory after 10 s idle, for QuorLine beside a bare Qt 6 dialog program.
Usage: bench/startup.py BUILD_DIR [runs]"""
import os, statistics, subprocess, sys, tempfile, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORLINE_TRACE_SHOWN="1")


def measure(cmd, settle):
    start = time.monotonic()
    p = subprocess.Popen(cmd, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env, text=True)
    for line in p.stderr:
        if line.startswith("shown"):
            break
    shown = time.monotonic() - start
    rss = 0
    if settle:
        time.sleep(10)
        with open(f"/proc/{p.pid}/status") as f:
            rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS"))
    p.terminate()
    p.wait(timeout=10)
    return shown, rss


def run(name, cmd):
    times = [measure(cmd, False)[0] for _ in range(runs)]
    _, rss = measure(cmd, True)
    t = statistics.median(times)
    print(f"{name:10s} start-up {t*1000:7.1f} ms (median of {runs})   RSS after 10 s idle {rss/1024:6.1f} MiB")
    return t, rss


with tempfile.TemporaryDirectory() as d:
    hive = os.path.join(d, "hkcu.reg")
    with open(hive, "w") as f:
        f.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"version"="3.01"\n'
                '"connection"="Demo ISP"\n')
    env["QUORLINE_RAS_DIR"] = os.path.join(d, "ras")
    ours = run("quorline", [f"{build}/src/quorline", "--headless", "--hive", hive])
    bare = run("bare Qt", [f"{build}/bench/bench_bare_dialog"])
    print(f"ratio      start-up {ours[0]/bare[0]:.2f}x   memory {ours[1]/bare[1]:.2f}x")
