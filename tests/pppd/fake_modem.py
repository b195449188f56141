#!/usr/bin/python3
"""A modem on a pseudo-terminal pair whose far end, after CONNECT, is a real
pppd (the provider) in the network namespace "far", for the modem line's
suite in the user-mode kernel and for bench/pppd_line.py there.

Usage: fake_modem.py FOLDER

FOLDER/far-args  the far pppd's arguments after its device, one a line
FOLDER/delay     optional: seconds before CONNECT ("dial=S"), and before the
                 far pppd starts ("far=S")
Written: FOLDER/device (the near device), FOLDER/commands (each command),
FOLDER/connect (the time the CONNECT was sent), FOLDER/frames (the time of
each stretch of the link's bytes passed on, and its direction: < from the
far end, > from the near end), FOLDER/far.pid.
SIGUSR1 drops the carrier: the far pppd is killed and the near line hung up.
"""
import fcntl, os, pty, select, signal, subprocess, sys, termios, time, tty

folder = sys.argv[1]


def read_delays():
    delays = {"dial": 0.0, "far": 0.0}
    try:
        for word in open(os.path.join(folder, "delay")).read().split():
            key, value = word.split("=")
            delays[key] = float(value)
    except FileNotFoundError:
        pass
    return delays


def new_line():
    master, slave = pty.openpty()
    tty.setraw(master)
    name = os.ttyname(slave)
    os.chown(name, 0, 20)  # root:dialout, as a serial port
    os.chmod(name, 0o660)
    return master, slave, name


master, slave, device = new_line()
os.close(slave)  # the near side opens it by its name
with open(os.path.join(folder, "device.tmp"), "w") as f:
    f.write(device)
os.rename(os.path.join(folder, "device.tmp"), os.path.join(folder, "device"))
far = None
far_master = None
far_slave = None  # held, so that the far line reads no hang-up before pppd opens it
drop = False


def on_drop(*_):
    global drop
    drop = True


signal.signal(signal.SIGUSR1, on_drop)


def log(command):
    with open(os.path.join(folder, "commands"), "a") as f:
        f.write(command.decode(errors="replace") + "\n")


def end_far(sig):
    global far, far_master, far_slave
    if far:
        try:
            far.send_signal(sig)
        except ProcessLookupError:
            pass
        far.wait()
        far = None
    if far_master is not None:
        # What the far end sent before it went still reaches the near end.
        try:
            while select.select([far_master], [], [], 0)[0]:
                os.write(master, os.read(far_master, 4096))
        except OSError:
            pass
        os.close(far_master)
        os.close(far_slave)
        far_master = far_slave = None


def start_far():
    global far, far_master, far_slave
    far_master, far_slave, far_device = new_line()
    args = [a for a in open(os.path.join(folder, "far-args")).read().split("\n") if a]
    far = subprocess.Popen(["ip", "netns", "exec", "far", "/usr/sbin/pppd", far_device] + args,
                           stdin=subprocess.DEVNULL, stdout=open(os.path.join(folder, "far.log"), "a"),
                           stderr=subprocess.STDOUT)
    with open(os.path.join(folder, "far.pid"), "w") as f:
        f.write(str(far.pid))


frames = open(os.path.join(folder, "frames"), "a", buffering=1)
pending = b""
released = True
while True:
    if drop:
        drop = False
        end_far(signal.SIGKILL)
        # The carrier goes: the near line sees a hang-up when its master closes.
        os.close(master)
        master, _ = pty.openpty()  # nobody dials again on this one
        continue
    if far and far.poll() is not None:  # the far pppd has ended: its modem hangs up
        end_far(signal.SIGTERM)
    fds = [master] + ([far_master] if far_master is not None else [])
    try:
        ready, _, _ = select.select(fds, [], [], 0.5)
    except InterruptedError:
        continue
    if far_master is not None and far_master in ready:
        try:
            data = os.read(far_master, 4096)
            os.write(master, data)
            frames.write(f"{time.time():.6f} <\n")
        except OSError:
            end_far(signal.SIGTERM)
            continue
    if master not in ready:
        continue
    try:
        data = os.read(master, 4096)
    except OSError:  # nobody has the near line open: the near side hung up
        end_far(signal.SIGHUP)
        if not released:
            # A serial port's exclusive use ends at its last close; a
            # pseudo-terminal's would outlast a dialler killed mid-dial.
            fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            fcntl.ioctl(fd, termios.TIOCNXCL)
            os.close(fd)
            released = True
        pending = b""
        time.sleep(0.02)
        continue
    released = False
    if far_master is not None:
        os.write(far_master, data)
        frames.write(f"{time.time():.6f} >\n")
        continue
    pending += data
    while b"\r" in pending and far_master is None:
        command, pending = pending.split(b"\r", 1)
        command = command.strip(b"\n")
        log(command)
        os.write(master, command + b"\r")  # the echo
        if command.upper().startswith(b"ATD"):
            delays = read_delays()
            time.sleep(delays["dial"])
            os.write(master, b"\r\nCONNECT 115200\r\n")
            with open(os.path.join(folder, "connect"), "w") as f:
                f.write(f"{time.time():.6f}")
            time.sleep(delays["far"])
            start_far()
        elif command.upper().startswith(b"AT"):
            os.write(master, b"\r\nOK\r\n")
    if far_master is not None and pending:
        os.write(far_master, pending)
        pending = b""
