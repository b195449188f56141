#!/usr/bin/env python3
"""Wake-ups and CPU time of the program left alone, headless, on a private
hive seeded as a configured user's, with the switches of the standing timers
as asked.

Usage: bench/idle_wakeups.py [--build DIR] [--minutes M] [--settle S]
                             [--line idle|connected|dialled] [SWITCH ...]
  SWITCH: keep (KeepOnline), icq (KeepICQAlive), mail ("check email"),
          schedule; or all.
  --line idle       no connection: the program waits offline
         connected  a connection made first with the line tool (as another
                    program would), found up at start-up
         dialled    the program dials at start-up and gets through; the
                    entry has the reconnect prompt on, so the service
                    watches the line while it is up

Wake-ups are the context switches (voluntary and involuntary) of all the
process's threads, from /proc/PID/task/*/status, counted after the settle
time over M minutes of real time; CPU time is user plus system from
/proc/PID/stat. The threads are looked at every 50 ms through the window, so
a thread that starts and ends inside it (a check's worker, say) is counted
with the switches it had when last seen: a floor for such threads, and one
that lives less than 50 ms may be missed. The script says how many threads
there were at each end and how many came and went. The figure per thread
names where the wake-ups come from."""
import argparse, os, signal, subprocess, sys, tempfile, time

SWITCHES = {"keep": "KeepOnline", "icq": "KeepICQAlive", "mail": "check email", "schedule": "schedule"}
# Wake-ups a minute that the standing timers need: timer 9 every 10 s (it
# runs with keep-connection off too), 10 every 7 s, 12 and 13 every minute.
NEEDED = {"base": 6.0, "keep": 0.0, "icq": 60 / 7, "mail": 1.0, "schedule": 1.0}

PHONEBOOK = """[Demo ISP]
number = 555-0100
calls = connect
answer-after = 1
online-for = 0
prompt = yes
"""


def threads(pid):
    """{tid: (name, switches)} of the live threads of pid."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                fields = dict(l.split(":", 1) for l in f if ":" in l)
        except OSError:  # the thread ended meanwhile
            continue
        n = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
        out[tid] = (fields["Name"].strip(), n)
    return out


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--settle", type=float, default=5, help="seconds after start before counting")
    ap.add_argument("--line", choices=["idle", "connected", "dialled"], default="idle")
    ap.add_argument("switches", nargs="*")
    a = ap.parse_args()
    switches = list(SWITCHES) if "all" in a.switches else a.switches
    for s in switches:
        if s not in SWITCHES:
            sys.exit(f"unknown switch {s}; known: {', '.join(SWITCHES)}, all")

    with tempfile.TemporaryDirectory() as d:
        hive = os.path.join(d, "hkcu.reg")
        values = ['"version"="3.01"', '"connection"="Demo ISP"', '"LimitedTime"=dword:0000003c',
                  '"delay"=dword:0000001e', '"shortInterval"=dword:0000003c', '"interval"=dword:0000003c']
        values += [f'"{SWITCHES[s]}"=dword:00000001' for s in switches]
        if a.line == "dialled":
            values.append('"AutoStartDial"=dword:00000001')
        with open(hive, "w") as f:
            f.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n")
            f.write("\n".join(values) + "\n")
        with open(os.path.join(d, "simulated-line.conf"), "w") as f:
            f.write(PHONEBOOK)
        runtime = os.path.join(d, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORLINE_RAS_DIR=os.path.join(d, "ras"),
                   XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(d, "config"))
        env.pop("QUORLINE_HIVE", None)
        if a.line == "connected":
            subprocess.run([f"{a.build}/src/quorline-line", "--hive", hive, "connect", "Demo ISP"], env=env,
                           check=True, stdout=subprocess.DEVNULL)
        log = open(os.path.join(d, "log.txt"), "w")
        p = subprocess.Popen([f"{a.build}/src/quorline", "--headless", "--hive", hive], env=env, stdout=log,
                             stderr=subprocess.STDOUT)
        try:
            time.sleep(a.settle)
            before, cpu0, t0 = threads(p.pid), cpu_seconds(p.pid), time.monotonic()
            seen = dict(before)  # every thread's switches when last seen
            while time.monotonic() - t0 < a.minutes * 60:
                time.sleep(min(0.05, max(0.0, t0 + a.minutes * 60 - time.monotonic())))
                seen.update(threads(p.pid))
            after, cpu1, t1 = threads(p.pid), cpu_seconds(p.pid), time.monotonic()
            seen.update(after)
        finally:
            p.send_signal(signal.SIGTERM)
            p.wait(timeout=30)
        log.close()
        with open(os.path.join(d, "log.txt")) as f:
            text = f.read()

    minutes = (t1 - t0) / 60
    per_thread = {tid: (name, n - before.get(tid, ("", 0))[1]) for tid, (name, n) in seen.items()}
    total = sum(n for _, n in per_thread.values())
    came_and_went = [tid for tid in seen if tid not in before and tid not in after]
    passing = sum(per_thread[tid][1] for tid in came_and_went)
    needed = NEEDED["base"] + sum(NEEDED[s] for s in switches)
    print(f"line {a.line}, switches {' '.join(switches) or 'none'}, {minutes:.2f} min counted "
          f"(threads {len(before)} -> {len(after)}, {len(came_and_went)} more came and went)")
    print(f"  wake-ups {total / minutes:8.1f} /min   (the timers need {needed:.1f} /min; "
          f"{passing / minutes:.1f} /min of them in threads that came and went)")
    print(f"  CPU time {(cpu1 - cpu0) / minutes * 1000:8.1f} ms/min")
    for tid, (name, n) in sorted(per_thread.items(), key=lambda kv: -kv[1][1]):
        if n:
            gone = "  (came and went)" if tid in came_and_went else ""
            print(f"    thread {tid:>8} {name:16s} {n / minutes:8.1f} /min{gone}")
    print("  log: " + " | ".join(l for l in text.splitlines() if l.strip())[-300:])


if __name__ == "__main__":
    main()
