#!/usr/bin/env python3
"""The modem line's costs, with a fake modem on a pseudo-terminal and the
tests' stand-in for pppd (build/tests/fake-pppd), so no modem is needed.

Usage: bench/pppd_line.py [--build DIR] [--runs N] [--minutes M] [--uml [--answer-after S]]

overhead   from the fake modem's CONNECT to the dialling process's
           RASCS_Connected (quorline-line dial, which prints "Connected" when
           notified): the AT result read, the supervisor and pppd started,
           pppd's address line read, the record written and seen. N runs,
           median and spread.
wake-ups   the headless program dials at start-up and stays connected; its
           threads' context switches (and the supervisor's) over M minutes,
           on the pppd line and on the simulated line (whose entry has the
           reconnect prompt, so its service watches the line), alternated
           run by run (A B A B), medians.

--uml      the same against the real pppd, in the user-mode kernel of the
           modem line's suite (tests/pppd): the fake modem's far end is the
           provider's pppd. The overhead is then the time from CONNECT to
           Connected less pppd's own negotiation, which the fake modem sees as
           the stretch from the near pppd's first frame to the last frame
           before Connected; ours is what comes before the first frame (the
           AT answer read, the supervisor and pppd started) and after the
           last (pppd's address line read, the record written and seen).
           The fake modem answers a dial at once, which no modem does: the
           supervisor, started with the call, may then still be starting
           when CONNECT comes. --answer-after S has it answer S seconds
           after the dial command, for both diallers."""
import argparse, os, pty, signal, statistics, subprocess, tempfile, threading, time, tty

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


# Inside the user-mode kernel (uml-cases.sh's measure_line has set up the
# provider, the modem, the user's home and hive): the user's commands.
UML_HOME = "/tmp/home"


def as_user(*command):
    return ["setpriv", "--reuid=65534", "--regid=65534", "--groups=20,30", "--reset-env", "env",
            f"HOME={UML_HOME}", f"XDG_CONFIG_HOME={UML_HOME}/.config", "QT_QPA_PLATFORM=offscreen", *command]


def uml_tool(build, *args):
    return as_user(f"{build}/src/quorline-line", "--hive", f"{UML_HOME}/hkcu.reg", "--line", "pppd", *args)


def minimal_dial():
    """The least a dialler does, as the user: the AT dialogue, then pppd on
    the line with the same options, "Connected" at its address line; then
    pppd ends."""
    device = open("/tmp/m/device").read()
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    for command in (b"ATZ", b"ATE1V1Q0&C1&D2", b"ATDT555-0100"):
        os.write(fd, command + b"\r")
        answer = b""
        while not any(w in answer for w in (b"OK\r", b"CONNECT", b"ERROR", b"BUSY", b"NO ")):
            answer += os.read(fd, 256)
    password = open(f"{UML_HOME}/password").read()
    pppd = subprocess.Popen(["/usr/sbin/pppd", "call", "testisp", "nodetach", "user", "alice", "password", password,
                             "lcp-max-terminate", "1", "logfd", "1"], stdin=fd, stdout=subprocess.PIPE, text=True)
    for line in pppd.stdout:
        if "local  IP address" in line:
            print("Connected", flush=True)
            pppd.terminate()
    pppd.wait()


def uml_overhead(build, runs, answer_after):
    """[(ours, negotiation, total, before, after)] in ms, one a dial, and
    the same for the least dialler, alternated dial by dial."""
    figures = {"quorline": [], "minimal": []}
    if answer_after:
        with open("/tmp/m/delay", "w") as f:
            f.write(f"dial={answer_after}\n")
    with open(f"{UML_HOME}/password", "w") as f:
        f.write(open("/tmp/password").read())
    os.chmod(f"{UML_HOME}/password", 0o644)
    for _, who in ((i, w) for i in range(runs) for w in ("quorline", "minimal")):
        open("/tmp/m/frames", "w").close()
        command = uml_tool(build, "dial", "Modem") if who == "quorline" else \
            as_user("/usr/bin/python3", os.path.abspath(__file__), "--minimal-dial")
        p = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        connected = None
        for line in p.stdout:
            if line.strip() == "Connected":
                connected = time.time()
        p.wait()
        if connected:
            connect = float(open("/tmp/m/connect").read())
            frames = [(float(t), d) for t, d in (l.split() for l in open("/tmp/m/frames"))]
            near = [t for t, d in frames if d == ">" and t > connect]
            last = [t for t, _ in frames if t < connected]
            if near and last:
                ours = (near[0] - connect) + (connected - last[-1])
                figures[who].append((ours * 1000, (last[-1] - near[0]) * 1000, (connected - connect) * 1000,
                                     (near[0] - connect) * 1000, (connected - last[-1]) * 1000))
        subprocess.run(uml_tool(build, "hangup", "Modem"), capture_output=True)
        for _ in range(200):  # until pppd and the port are free
            if not subprocess.run(uml_tool(build, "list"), capture_output=True, text=True).stdout and \
                    subprocess.run(["pgrep", "-U", "65534", "-x", "pppd"], capture_output=True).returncode:
                break
            time.sleep(0.05)
    return figures


def uml_wakeups(build, line, minutes):
    """The program's (and the supervisor's) wake-ups a minute while connected, on the line."""
    with open(f"{UML_HOME}/hkcu.reg", "a") as f:
        f.write('"LimitedTime"=dword:0000003c\n"delay"=dword:0000001e\n"AutoStartDial"=dword:00000001\n')
    with open(f"{UML_HOME}/simulated-line.conf", "w") as f:
        f.write(SIMULATED)
    os.chmod(f"{UML_HOME}/simulated-line.conf", 0o644)
    p = subprocess.Popen(as_user(f"{build}/src/quorline", "--headless", "--hive", f"{UML_HOME}/hkcu.reg",
                                 "--line", line), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(10)  # dialled and connected
        program = int(subprocess.run(["pgrep", "-x", "quorline"], capture_output=True, text=True).stdout.split()[0])
        sups = supervisors() if line == "pppd" else []
        before, sup0, t0 = threads(program), sum(switches(s) for s in sups), time.monotonic()
        time.sleep(minutes * 60)
        after, sup1, t1 = threads(program), sum(switches(s) for s in sups), time.monotonic()
        up = "Connected" in subprocess.run(uml_tool(build, "list") if line == "pppd" else
                                           as_user(f"{build}/src/quorline-line", "--hive", f"{UML_HOME}/hkcu.reg",
                                                   "--line", line, "list"), capture_output=True, text=True).stdout
    finally:
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=30)
        subprocess.run(as_user(f"{build}/src/quorline-line", "--hive", f"{UML_HOME}/hkcu.reg", "--line", line,
                               "hangup", "Modem"), capture_output=True)
        time.sleep(3)
    span = (t1 - t0) / 60
    total = sum(n - before.get(tid, ("", 0))[1] for tid, (_, n) in after.items())
    return total / span, (sup1 - sup0) / span, up


def inside_uml(a):
    if a.answer_after:
        print(f"the modem answers {a.answer_after} s after the dial command")
    results = uml_overhead(a.build, a.runs, a.answer_after)
    for who, figures in results.items():
        print(f"{who}:" if figures else f"{who}: no dial connected")
        for i, name in enumerate(("outside the negotiation (CONNECT to Connected less it)", "pppd's negotiation",
                                  "CONNECT to Connected", "before pppd's first frame", "after the last frame")):
            values = [f[i] for f in figures]
            if values:
                print(f"  {name}: median {statistics.median(values):.1f} ms "
                      f"(min {min(values):.1f}, max {max(values):.1f}, {len(values)} runs)")
    if results["quorline"] and results["minimal"]:
        ours = statistics.median(f[0] for f in results["quorline"]) - statistics.median(f[0] for f in results["minimal"])
        print(f"ours beyond the least dialler's (medians of the time outside the negotiation): {ours:.1f} ms")
    results = {"pppd": [], "simulated": []}
    for _ in range(a.rounds):
        for line in ("pppd", "simulated"):
            results[line].append(uml_wakeups(a.build, line, a.minutes))
    for line, rows in results.items():
        if not rows:
            continue
        sup = f", supervisor {statistics.median(r[1] for r in rows):.1f} /min" if line == "pppd" else ""
        print(f"connected on the {line} line: program {statistics.median(r[0] for r in rows):.1f} wake-ups/min"
              f"{sup} ({a.rounds} runs of {a.minutes} min; each: {', '.join(f'{r[0]:.1f}' for r in rows)}"
              f"{'' if all(r[2] for r in rows) else '; NOT ALL CONNECTED'})")


def boot_uml(a):
    """Runs this script inside the suite's user-mode kernel and prints what it says."""
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.abspath(a.build)
    env = dict(os.environ, QL_BENCH=f"--runs {a.runs} --minutes {a.minutes} --rounds {a.rounds} "
                                    f"--answer-after {a.answer_after}")
    p = subprocess.run([os.path.join(here, "..", "tests", "pppd", "uml-run.sh"), build, "measure_line"],
                       capture_output=True, text=True, env=env)
    print(p.stdout, end="")
    if p.returncode:
        print(p.stderr, end="")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=30)
    ap.add_argument("--minutes", type=float, default=1)
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--uml", action="store_true")
    ap.add_argument("--answer-after", type=float, default=0)
    ap.add_argument("--inside-uml", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--minimal-dial", action="store_true", help=argparse.SUPPRESS)
    a = ap.parse_args()
    if a.minimal_dial:
        return minimal_dial()
    if a.uml:
        return boot_uml(a)
    if a.inside_uml:
        return inside_uml(a)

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
        if not rows:  # --rounds 0: the overhead alone
            continue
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
