# The cases of the modem line against the real pppd, run inside the
# user-mode kernel by uml-inside.sh: a fake modem on a pseudo-terminal
# (fake_modem.py) whose far end is the provider's pppd in the namespace
# "far"; QuorLine's line tool and supervisor and the system's pppd as a
# normal user in dialout and dip. Each case returns non-zero on a fault,
# after saying what it saw.

USER_ID=65534
HOME_DIR=/tmp/home
PASSWORD='a b"c'"'"'d\e#f;g'   # blanks, both quotes, a backslash, # and ;
LOCKS=/run/lock

fail() {
    echo "FAIL: $*"
    return 1
}

# Waits up to $1 seconds until the command after it succeeds.
within() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# Runs a command as the user, with the user's own home.
as_user() {
    setpriv --reuid=$USER_ID --regid=$USER_ID --groups=20,30 --reset-env \
        env HOME=$HOME_DIR XDG_CONFIG_HOME=$HOME_DIR/.config QT_QPA_PLATFORM=offscreen "$@"
}

tool() {
    as_user "$QL_BUILD/src/quorline-line" --hive $HOME_DIR/hkcu.reg --line pppd "$@"
}

# The user's pppd (its real user is the user's), if it runs.
near_pppd() {
    pgrep -U $USER_ID -x pppd
}
no_near_pppd() { ! near_pppd >/dev/null; }

# The hive with the provider's user name and password, and the phonebook.
user_home() {
    mkdir -p $HOME_DIR/.config
    local escaped=${PASSWORD//\\/\\\\}
    escaped=${escaped//\"/\\\"}
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"version"="3.01"\n"connection"="Modem"\n"UserName"="alice"\n"Password"="%s"\n' \
        "$escaped" >$HOME_DIR/hkcu.reg
    printf '[Modem]\ndevice = %s\nnumber = 555-0100\npeer = testisp\nanswer-limit = 40\n%s' \
        "$DEVICE" "${1:-}" >$HOME_DIR/pppd-line.conf
    chown -R $USER_ID:$USER_ID $HOME_DIR
}

# The README's peers file, with extra lines (or without noauth).
peers() {
    {
        [ "${1:-}" = without-noauth ] || echo noauth
        printf 'noipdefault\ndefaultroute\nusepeerdns\nhide-password\nlcp-echo-interval 30\nlcp-echo-failure 4\n'
        [ "${1:-}" = without-noauth ] || printf '%s\n' "$@"
    } >/etc/ppp/peers/testisp
    chown root:dip /etc/ppp/peers/testisp
    chmod 640 /etc/ppp/peers/testisp
}

# The provider: PAP with the given secret, and the addresses it gives.
provider() {
    local secret=${1:-$PASSWORD}
    secret=${secret//\\/\\\\}
    secret=${secret//\"/\\\"}
    # For the provider's name alone, as a provider's own file would be: the
    # user's pppd finds no secret in it to check the provider with.
    printf '"alice" farisp "%s" *\n' "$secret" >/etc/ppp/pap-secrets
    chmod 600 /etc/ppp/pap-secrets
    mkdir -p /tmp/m
    printf '115200\nlocal\nnodetach\nrequire-pap\nname\nfarisp\n10.64.0.1:10.64.0.2\nnodefaultroute\nlcp-echo-interval\n0\nlogfd\n1\n' \
        >/tmp/m/far-args
}

start_modem() {
    mkdir -p /tmp/m
    python3 "$QL_HERE/fake_modem.py" /tmp/m >/tmp/m/modem.log 2>&1 &
    MODEM=$!
    within 10 test -s /tmp/m/device || fail "the fake modem did not start" || return 1
    DEVICE=$(cat /tmp/m/device)
    LOCK=$LOCKS/LCK..${DEVICE#/dev/}
    LOCK=${LOCK//pts\//pts_}
}

# The usual set-up: the provider, the README's peers file (with extra lines), the modem, the user.
setup() {
    provider
    peers "$@"
    start_modem || return 1
    user_home
}

listed() { tool list | grep -qF "$(printf '	%s	%s' "$1" "$2")"; }

dial_connects() {
    local out
    out=$(tool dial "${1:-Modem}" --timeout 60 2>&1)
    echo "$out" | grep -qx Connected || fail "dial: $out" || return 1
    ip -4 addr show ppp0 | grep -q 'inet 10.64.0.2' || fail "ppp0 has no address: $(ip addr show ppp0 2>&1)"
}

dial_fails_with() {
    local out
    out=$(tool dial Modem --timeout 60 2>&1)
    echo "$out" | grep -q "($1)" || fail "dial: expected $1, got: $out"
}

lock_gone() { [ ! -e "$LOCK" ]; }
# pppd leaves the lock it was handed, which then names a process that has gone.
lock_stale() { lock_gone || ! kill -0 "$(cat "$LOCK")" 2>/dev/null; }

# Hangs up the entry ($1) and checks pppd, ppp0 and the lock ($2: lock_gone) are gone.
hangs_up() {
    tool hangup "${1:-Modem}" || fail "hangup failed" || return 1
    within 15 no_near_pppd || fail "pppd still runs after the hang-up" || return 1
    within 10 sh -c "! ip link show ppp0 >/dev/null 2>&1" || fail "ppp0 is still there" || return 1
    within 10 "${2:-lock_gone}" || fail "the lock $LOCK is left: $(cat "$LOCK")"
}

case_connect() {
    setup || return 1
    dial_connects || return 1
    listed Modem Connected || fail "not listed as connected: $(tool list)" || return 1
    # The password is nowhere but on the pipe: no command line, environment or state file holds it.
    printf '%s' "$PASSWORD" >/tmp/pattern
    local seen
    seen=$(grep -lF -f /tmp/pattern /proc/[0-9]*/cmdline /proc/[0-9]*/environ 2>/dev/null)
    [ -z "$seen" ] || fail "the password shows in $seen" || return 1
    ! grep -rqF -f /tmp/pattern $HOME_DIR/.local /tmp/m 2>/dev/null || fail "a state file holds the password" || return 1
    # pppd holds the lock pppd names for its terminal.
    [ "$(tr -d ' \n' <"$LOCK")" = "$(near_pppd)" ] || fail "the lock $LOCK names $(cat "$LOCK")" || return 1
    hangs_up
}

case_wrong_password() {
    setup || return 1
    provider "not the password"
    dial_fails_with 691 && within 10 no_near_pppd
}

case_carrier_loss() {
    setup || return 1
    dial_connects || return 1
    kill -USR1 $MODEM
    within 20 listed Modem Disconnected || fail "a lost carrier is not a drop: $(tool list)" || return 1
    within 10 no_near_pppd
}

case_far_end_ends() {
    setup || return 1
    dial_connects || return 1
    kill -TERM "$(cat /tmp/m/far.pid)"
    within 20 listed Modem Disconnected || fail "the provider's LCP end is not a drop: $(tool list)" || return 1
    within 10 no_near_pppd
}

case_without_noauth() {
    provider
    peers without-noauth
    start_modem || return 1
    user_home
    dial_fails_with 906
}

case_nolog() {
    setup nolog || return 1
    dial_connects && hangs_up
}

case_logfile() {
    setup "logfile /tmp/near.log" || return 1
    dial_connects && hangs_up
}

# The dialling process killed while the modem dials: nothing is left, and
# the next dial finds the port free.
case_killed_in_dialogue() {
    setup || return 1
    echo "dial=8" >/tmp/m/delay
    tool dial Modem --timeout 60 >/dev/null 2>&1 &
    within 15 grep -q ATD /tmp/m/commands || fail "no dial reached the modem" || return 1
    pkill -KILL -x quorline-line
    rm /tmp/m/delay
    sleep 9  # the modem's own dial, which nobody waits for any more, ends
    no_near_pppd || fail "pppd started for a dialler that has gone" || return 1
    dial_connects && hangs_up
}

# Killed while pppd negotiates: pppd ends with it.
case_killed_in_negotiation() {
    setup || return 1
    echo "far=30" >/tmp/m/delay
    tool dial Modem --timeout 60 >/dev/null 2>&1 &
    within 20 near_pppd >/dev/null || fail "pppd never started" || return 1
    pkill -KILL -x quorline-line
    within 10 no_near_pppd || fail "pppd outlives the dialler before the link is up" || return 1
    within 10 sh -c "[ -z \"\$(pgrep -x quorline-ppp-su)\" ]" || fail "the supervisor outlives its pppd"
}

# The dialling process gone once connected: the link stays up, and a later
# process lists it and hangs it up.
case_ended_when_connected() {
    setup || return 1
    dial_connects || return 1  # the tool has ended
    sleep 1
    listed Modem Connected || fail "the link did not outlive its dialler: $(tool list)" || return 1
    near_pppd >/dev/null || fail "pppd has gone" || return 1
    hangs_up
}

# The supervisor killed while connected: pppd runs on, the line is listed,
# hung up through pppd's own identity, and the port is free again: the
# hang-up, which does what the supervisor would have done once pppd has
# gone, lets the lock pppd left go.
case_supervisor_killed() {
    setup || return 1
    dial_connects || return 1
    pkill -KILL -x quorline-ppp-su
    within 5 sh -c "[ -z \"\$(pgrep -x quorline-ppp-su)\" ]" || return 1
    listed Modem Connected || fail "a pppd without its supervisor is not listed: $(tool list)" || return 1
    hangs_up || return 1
    dial_connects && hangs_up
}

# A link to the device, then a second entry on the real name: one modem, one lock.
case_linked_device() {
    setup || return 1
    ln -s "$DEVICE" /tmp/modem
    user_home "$(printf '[Link]\ndevice = /tmp/modem\nnumber = 1\npeer = testisp\n')"
    dial_connects Link || return 1
    [ -e $LOCKS/LCK..modem ] || fail "no lock of the link's name: $(ls $LOCKS)" || return 1
    local start=$SECONDS out
    out=$(tool dial Modem --timeout 60 2>&1)
    echo "$out" | grep -q '(602)' || fail "the real name dialled: $out" || return 1
    [ $((SECONDS - start)) -le 5 ] || fail "602 took $((SECONDS - start)) s" || return 1
    listed Link Connected || fail "the link is no longer up: $(tool list)" || return 1
    ip -4 addr show ppp0 | grep -q 'inet 10.64.0.2' || fail "ppp0 has gone" || return 1
    hangs_up Link && within 5 test ! -e $LOCKS/LCK..modem
}

# A spare line on a pseudo-terminal, held by a process of its own; "locked":
# not yet unlocked, so that opening it gives EIO, whoever opens it. Prints
# its name.
spare_line() {
    python3 -c '
import fcntl, os, pty, struct, sys, time
if sys.argv[1] == "locked":
    fd = os.open("/dev/ptmx", os.O_RDWR | os.O_NOCTTY)
    print("/dev/pts/%d" % struct.unpack("I", fcntl.ioctl(fd, 0x80045430, bytes(4)))[0])  # TIOCGPTN
else:
    print(os.ttyname(pty.openpty()[1]))
sys.stdout.close()
time.sleep(600)' "$1" &
}

# The modem has seen the near end hang up after a call: its far end has
# gone (a dial at once would otherwise reach the far pppd).
modem_idle() { ! kill -0 "$(cat /tmp/m/far.pid)" 2>/dev/null; }

# Dials, and checks the dial fails with code $1 and the modem is idle again.
fails_then_idle() {
    dial_fails_with "$1" && within 10 modem_idle
}

# How pppd's own failures before the link is up read, one real pppd after
# another on the same line: each set-up fault as the user meets it.
case_pppd_failures() {
    setup || return 1
    # An option pppd does not know in the peers file.
    peers "no-such-option"
    fails_then_idle 904 || return 1
    # A device in the peers file (as in Debian's sample "provider") whose
    # lock another program holds, then one that cannot be opened.
    local line
    line=$(spare_line open | head -1)
    sleep 600 &
    printf '%10d\n' $! >"$LOCKS/LCK..pts_${line#/dev/pts/}"
    peers "$line"
    fails_then_idle 602 || return 1
    line=$(spare_line locked | head -1)
    peers "$line"
    fails_then_idle 901 || return 1
    # A far end that never answers LCP: pppd gives up on its Config-Requests.
    peers "lcp-max-configure 2" "lcp-restart 1"
    echo "far=4" >/tmp/m/delay
    dial_fails_with 638 || return 1
    rm /tmp/m/delay
    sleep 5 # until the far end starts, late, and finds the line hung up
    within 10 modem_idle || return 1
    peers
    # A pppd that is not set-user-id root, as the user runs it.
    chmod 0755 /run/pppd
    fails_then_idle 905 || return 1
    chmod 4754 /run/pppd
    # No PPP in the kernel (last: the modules stay out).
    rmmod ppp_async ppp_generic || return 1
    dial_fails_with 903
}

# Not a case: bench/pppd_line.py --uml measures here (QL_BENCH: its options, commas for blanks).
measure_line() {
    setup || return 1
    printf '%s' "$PASSWORD" >/tmp/password
    # shellcheck disable=SC2086
    python3 "$QL_HERE/../../bench/pppd_line.py" --inside-uml --build "$QL_BUILD" ${QL_BENCH//,/ }
}
