#!/usr/bin/env python3
"""The installed program beside the build tree's: the Debian package made
from BUILD (cpack), unpacked, its size, and the start-up of both programs to
the main window shown (offscreen, through the toolkit's -platform), the two
taking turns run by run (A B, B A, ...); medians with min and max.
Usage: bench/installed_startup.py BUILD [RUNS]"""
import os, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21


def shown_after(program, hive, env):
    start = time.monotonic()
    p = subprocess.Popen([program, "-platform", "offscreen", "--hive", hive], stderr=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, env=env, text=True)
    for line in p.stderr:
        if line.startswith("shown"):
            break
    shown = time.monotonic() - start
    p.terminate()
    p.wait(timeout=10)
    return shown


def figures(name, times):
    ms = [t * 1000 for t in times]
    print(f"{name:28s} median {statistics.median(ms):7.1f} ms  (min {min(ms):.1f}, max {max(ms):.1f}, {len(ms)} runs)")
    return statistics.median(ms)


with tempfile.TemporaryDirectory() as d:
    subprocess.run(["cpack", "-G", "DEB", "-B", f"{d}/deb"], cwd=build, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    deb = next(f"{d}/deb/{f}" for f in os.listdir(f"{d}/deb") if f.endswith(".deb"))
    subprocess.run(["dpkg-deb", "-x", deb, f"{d}/root"], check=True)
    installed_size = subprocess.run(["dpkg-deb", "-f", deb, "Installed-Size"], capture_output=True, text=True,
                                    check=True).stdout.strip()
    tree, installed = f"{build}/src/quorline", f"{d}/root/usr/bin/quorline"
    print(f"package {os.path.basename(deb)}: {os.path.getsize(deb) / 1024:.0f} KiB, installed {installed_size} KiB")
    print(f"program: build tree {os.path.getsize(tree) / 1024:.0f} KiB, installed {os.path.getsize(installed) / 1024:.0f} KiB")
    hive = f"{d}/hkcu.reg"
    with open(hive, "w") as f:
        f.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"version"="3.01"\n'
                '"connection"="Demo ISP"\n')
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(QUORLINE_TRACE_SHOWN="1", QUORLINE_RAS_DIR=f"{d}/ras")
    shown_after(tree, hive, env), shown_after(installed, hive, env)  # warm the caches
    a, b = [], []
    for i in range(runs):
        # A B, then B A: neither always runs right after the other.
        if i % 2 == 0:
            a.append(shown_after(tree, hive, env))
            b.append(shown_after(installed, hive, env))
        else:
            b.append(shown_after(installed, hive, env))
            a.append(shown_after(tree, hive, env))
    ta = figures("build tree, to window shown", a)
    tb = figures("installed, to window shown", b)
    ratios = [y / x for x, y in zip(a, b)]
    print(f"installed / build tree       median {statistics.median(ratios):.3f}  (min {min(ratios):.3f}, "
          f"max {max(ratios):.3f}, pair by pair)")
