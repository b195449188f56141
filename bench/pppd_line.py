#!/usr/bin/env python3
"""The modem line's costs, with a fake modem on a pseudo-terminal and the
tests' stand-in for pppd (build/tests/fake-pppd), so no modem is needed.

Usage: bench/pppd_line.py [--build DIR] [--runs N] [--minutes M]

overhead   from the fake modem's CONNECT to the dialling process's
           RASCS_Connected (quorline-line dial, which prints "Connected" when
           notified): the AT result read, the supervisor and pppd started,
           pppd's address line read, the record written and seen. N runs,
           median and spread.
wake-ups   the headless program dials at start-up and stays connected; its
           threads' context switches (and the supervisor's) over M minutes,
           on the pppd line and on the simulated line (whose entry has the
           reconnect prompt, so its service watches the line), alternated
           run by run (A B A B), medians."""
import argparse, os, pty, signal, statistics, subprocess, tempfile, threading, time

from idle_wakeups import threads  # the same count of context switches, thread by thread

HIVE = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]
"version"="3.01"
"connection"="Modem"
"LimitedTime"=dword:0000003c
"delay"=dword:0000001e
"AutoStartDial"=dword:00000001
"""
SIMULATED = "[Modem]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\nprompt = yes\n"


class FakeModem:
    """Echoes each command; OK to set-up strings, CONNECT to dials."""

    def __init__(self):
        self.master, slave = pty.openpty()
        self.device = os.ttyname(slave)
        os.close(slave)
        self.connected_at = None
        self.stop = False
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        pending = b""
        while not self.stop:
            try:
                data = os.read(self.master, 256)
            except OSError:  # nobody has the line open
                time.sleep(0.005)
                continue
            pending += data
            while b"\r" in pending:
                command, pending = pending.split(b"\r", 1)
                reply = command + b"\r"
                if command.startswith(b"ATD"):
                    reply += b"\r\nCONNECT 33600\r\n"
                    self.connected_at = time.monotonic()
                elif command.startswith(b"AT"):
                    reply += b"\r\nOK\r\n"
                os.write(self.master, reply)


def home(d, modem, line):
    hive = os.path.join(d, "hkcu.reg")
    with open(hive, "w") as f:
        f.write(HIVE)
    with open(os.path.join(d, "pppd-line.conf"), "w") as f:
        f.write(f"[Modem]\ndevice = {modem.device}\nnumber = 555-0100\npeer = bench\n")
    with open(os.path.join(d, "simulated-line.conf"), "w") as f:
        f.write(SIMULATED)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORLINE_RAS_DIR=os.path.join(d, "ras-" + line),
               XDG_CONFIG_HOME=os.path.join(d, "config"))
    env.pop("QUORLINE_HIVE", None)
    return hive, env


def overhead(build, runs):
    modem = FakeModem()
    figures = []
    with tempfile.TemporaryDirectory() as d:
        hive, env = home(d, modem, "pppd")
        env["QUORLINE_TEST_PPPD"] = os.path.abspath(f"{build}/tests/fake-pppd")
        tool = [f"{build}/src/quorline-line", "--hive", hive, "--line", "pppd"]
        for _ in range(runs):
            modem.connected_at = None
            p = subprocess.Popen(tool + ["dial", "Modem"], env=env, stdout=subprocess.PIPE, text=True)
            for line in p.stdout:
                if line.strip() == "Connected":
                    figures.append((time.monotonic() - modem.connected_at) * 1000)
            p.wait()
            subprocess.run(tool + ["hangup", "Modem"], env=env, check=True)
            for _ in range(100):  # until the port is free
                if not subprocess.run(tool + ["list"], env=env, capture_output=True, text=True).stdout:
                    break
                time.sleep(0.05)
    modem.stop = True
    return figures


def switches(pid):
    return sum(n for _, n in threads(pid).values())


def supervisors():
    out = []
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip().startswith("quorline-ppp-su"):
                    out.append(int(pid))
        except (FileNotFoundError, ProcessLookupError, NotADirectoryError, PermissionError):
            pass
    return out


def wakeups(build, line, minutes):
    """Wake-ups a minute of the program (and of the supervisor) while connected."""
    modem = FakeModem()
    with tempfile.TemporaryDirectory() as d:
        hive, env = home(d, modem, line)
        env["QUORLINE_TEST_PPPD"] = os.path.abspath(f"{build}/tests/fake-pppd")
        log = open(os.path.join(d, "log.txt"), "w")
        p = subprocess.Popen([f"{build}/src/quorline", "--headless", "--hive", hive, "--line", line], env=env,
                             stdout=log, stderr=subprocess.STDOUT)
        try:
            time.sleep(8)  # dialled and connected
            sups = supervisors() if line == "pppd" else []
            before, sup0, t0 = threads(p.pid), sum(switches(s) for s in sups), time.monotonic()
            time.sleep(minutes * 60)
            after, sup1, t1 = threads(p.pid), sum(switches(s) for s in sups), time.monotonic()
        finally:
            p.send_signal(signal.SIGTERM)
            p.wait(timeout=30)
            subprocess.run([f"{build}/src/quorline-line", "--hive", hive, "--line", line, "hangup", "Modem"],
                           env=env, capture_output=True)
            time.sleep(2)
        log.close()
        with open(os.path.join(d, "log.txt")) as f:
            connected = "Connected to Internet." in f.read()
    modem.stop = True
    span = (t1 - t0) / 60
    counted = {tid: (name, n - before.get(tid, ("", 0))[1]) for tid, (name, n) in after.items()}
    busiest = sorted(((n / span, name) for name, n in counted.values() if n), reverse=True)[:4]
    return sum(n for _, n in counted.values()) / span, (sup1 - sup0) / span, connected, busiest


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=30)
    ap.add_argument("--minutes", type=float, default=1)
    ap.add_argument("--rounds", type=int, default=2)
    a = ap.parse_args()

    figures = overhead(a.build, a.runs)
    if figures:
        q = statistics.quantiles(figures, n=10)
        print(f"CONNECT to RASCS_Connected: median {statistics.median(figures):.1f} ms "
              f"(10%-90% {q[0]:.1f}-{q[-1]:.1f} ms, {len(figures)} runs)")
    results = {"pppd": [], "simulated": []}
    for _ in range(a.rounds):
        for line in ("pppd", "simulated"):
            results[line].append(wakeups(a.build, line, a.minutes))
    for line, rows in results.items():
        program = statistics.median(r[0] for r in rows)
        sup = statistics.median(r[1] for r in rows)
        ok = all(r[2] for r in rows)
        extra = f", supervisor {sup:.1f} /min" if line == "pppd" else ""
        print(f"connected on the {line} line: program {program:.1f} wake-ups/min{extra}"
              f" ({a.rounds} runs of {a.minutes} min{'' if ok else '; NOT ALL CONNECTED'};"
              f" each: {', '.join(f'{r[0]:.1f}' for r in rows)})")
        print("    busiest threads of the last run: " +
              ", ".join(f"{name} {n:.1f}/min" for n, name in rows[-1][3]))


if __name__ == "__main__":
    main()
