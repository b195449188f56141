#!/usr/bin/env bash
# Mail checks of mailboxes of several sizes on one private Dovecot: our
# client reading every message's sender, subject and size (Login, Stat, Top
# for each, Quit), first in a fresh process and then again in the same one
# (the repeat finds the headers of the first), beside a bare client that only
# sends the same TOPs pipelined (the floor), `mpop --status-only` and
# `fetchmail -c`, which only count the messages. The programs take turns run
# by run; each figure is the median of RUNS runs.
# Goals: a first check of 5,000 at most 1.2 x the floor, a repeat check of
# 5,000 at most 1.5 x mpop, 500 messages at most 1.5 x mpop; the script
# fails when one is missed.
# Usage: bench/pop3_compare.sh [BUILD_DIR] [RUNS] [SIZES]   (SIZES: "500 5000 50000")
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-7}
sizes=${3:-500 5000}
bin=$build/bench/bench_pop3_session
floor=$build/bench/bench_bare_pop3_pipeline
for b in "$bin" "$floor"; do
  [ -x "$b" ] || { echo "no $b: build the benchmarks first" >&2; exit 2; }
done
for tool in dovecot mpop fetchmail python3 setsid; do
  command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] || { echo "$tool is not installed (scripts/setup.sh bench installs it)" >&2; exit 2; }
done
PATH=$PATH:/usr/sbin

dir=$(mktemp -d /tmp/quorline-pop3-bench-XXXXXX)
chmod 755 "$dir"
pid=
cleanup() {
  local status=$?
  if [ -n "$pid" ]; then
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
  exit $status
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ]; then
  uid=$(id -u nobody); gid=$(id -g nobody); extra=
else
  uid=$(id -u); gid=$(id -g)
  extra="default_internal_user = $(id -un)
default_login_user = $(id -un)
default_internal_group = $(id -gn)"
fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=bench-password
mkdir -p "$dir"/{run,state,log}
: >"$dir/users"
for n in $sizes; do
  mkdir -p "$dir/home/bench$n/Maildir"/{new,cur,tmp}
  echo "bench$n:{PLAIN}$password:$uid:$gid::$dir/home/bench$n::" >>"$dir/users"
done
cat >"$dir/dovecot.conf" <<CONF
instance_name = quorline-bench-$$
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/log/dovecot.log
info_log_path = $dir/log/dovecot.log
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = $uid
first_valid_gid = $gid
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = $dir/users
}
userdb {
  driver = passwd-file
  args = $dir/users
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = $port
  }
}
service anvil {
  chroot =
}
$extra
CONF

# Messages of a usual shape: a dozen header lines, one folded, some with
# encoded words, and a body of 40 lines.
for n in $sizes; do
python3 - "$dir/home/bench$n/Maildir/new" "$n" <<'PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
body = "".join("Line %d of the message body, with some ordinary text in it.\r\n" % i for i in range(40))
for n in range(1, count + 1):
    subject = ("=?UTF-8?Q?Gr=C3=BC=C3=9Fe_Nummer_%d?=" % n) if n % 3 == 0 else "Message number %d" % n
    headers = [
        "Return-Path: <sender%d@example.org>" % n,
        "Received: from mail.example.org (mail.example.org [192.0.2.1])",
        "\tby mx.example.net with ESMTP id %d; Mon, 4 Mar 2024 10:00:00 +0100" % n,
        "Message-ID: <%d@example.org>" % n,
        "Date: Mon, 4 Mar 2024 10:00:00 +0100",
        "From: Sender %d <sender%d@example.org>" % (n, n),
        "To: bench@example.net",
        "Subject: " + subject,
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=UTF-8",
        "Content-Transfer-Encoding: 8bit",
    ]
    with open("%s/1700000000.M%06dP1.bench" % (folder, n), "w", newline="") as f:
        f.write("\r\n".join(headers) + "\r\n\r\n" + body)
PY
done
[ "$(id -u)" -eq 0 ] && chown -R "$uid:$gid" "$dir/home"

setsid dovecot -F -c "$dir/dovecot.conf" >"$dir/log/stderr.log" 2>&1 &
pid=$!
python3 - "$port" <<'PY' || { echo "dovecot did not start:" >&2; cat "$dir"/log/* >&2; exit 1; }
import socket, sys, time
for _ in range(200):
    try:
        with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=2) as s:
            if s.recv(64).startswith(b"+OK"):
                sys.exit(0)
    except OSError:
        time.sleep(0.05)
sys.exit(1)
PY

touch "$dir/mpoprc"
chmod 600 "$dir/mpoprc"

user=
ours() { QL_BENCH_PASSWORD=$password "$bin" "127.0.0.1:$port" "$user" >"$dir/ours.out"; }
# Two checks in one process; its time less the first check's is the repeat's.
ours_repeat() { QL_BENCH_PASSWORD=$password "$bin" "127.0.0.1:$port" "$user" 2 >"$dir/repeat.out"; }
bare_floor() { QL_BENCH_PASSWORD=$password "$floor" 127.0.0.1 "$port" "$user" >"$dir/floor.out"; }
# The program's whole background check, timer 12's tick to the notice shown
# (its figure is the one it prints: the process's start-up is not in it).
check_bin=$build/bench/bench_mail_check
background_check() { QL_BENCH_PASSWORD=$password "$check_bin" "127.0.0.1:$port" "$user" 1 >"$dir/check.out"; }
mpop_status() {
  mpop -C "$dir/mpoprc" --host=127.0.0.1 --port="$port" --tls=off --auth=user --user="$user" \
    --passwordeval="echo $password" --status-only --delivery="mbox,$dir/mbox" --uidls-file="$dir/uidls" >"$dir/mpop.out"
}
fetchmail_check() {
  printf 'set no syslog\npoll 127.0.0.1 service %s protocol pop3 auth password user "%s" password "%s" sslproto %s\n' \
    "$port" "$user" "$password" "''" >"$dir/fetchmailrc"
  chmod 600 "$dir/fetchmailrc"
  # -c exits 0 when there is mail.
  HOME=$dir FETCHMAILHOME=$dir fetchmail -f "$dir/fetchmailrc" -c --pidfile "$dir/fetchmail.pid" >"$dir/fetchmail.out" 2>&1
}

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
inner() { awk -v line="$2" 'NR == line { print $4 }' "$1"; }

declare -A result
missed=0
for n in $sizes; do
  user=bench$n
  ours  # the first visit builds Dovecot's index of the mailbox
  declare -A times=()
  programs="ours ours_repeat bare_floor mpop_status fetchmail_check"
  [ "$n" = 500 ] && [ -x "$check_bin" ] && programs+=" background_check"
  for _ in $(seq "$runs"); do  # each program once a round: A B C D A B C D ...
    for fn in $programs; do
      t0=$(now)
      $fn || { echo "$fn failed for $n messages:" >&2; cat "$dir"/*.out >&2; exit 1; }
      t1=$(now)
      t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
      if [ $fn = ours ]; then times[ours_inner]+="$(inner "$dir/ours.out" 1) "; fi
      if [ $fn = ours_repeat ]; then
        t=$(awk -v t="$t" -v first="$(inner "$dir/repeat.out" 1)" 'BEGIN { printf "%.4f", t - first }')
        times[repeat_inner]+="$(inner "$dir/repeat.out" 2) "
      fi
      [ $fn = background_check ] && t=$(awk '{ print $2 }' "$dir/check.out")
      times[$fn]+="$t "
    done
  done
  for fn in $programs ours_inner repeat_inner; do
    result[$n,$fn]=$(tr ' ' '\n' <<<"${times[$fn]}" | grep . | median)
  done
  read -r _ count _ <"$dir/ours.out"
  first_inner=${result[$n,ours_inner]}
  repeat_inner=${result[$n,repeat_inner]}
  printf '\n%s messages on Dovecot %s, median of %s runs each, taking turns\n' "$count" \
    "$(dovecot --version | cut -d' ' -f1)" "$runs"
  printf '  %-46s %8.3f s  (inside: %.3f s)\n' "ours, first check" "${result[$n,ours]}" "$first_inner"
  printf '  %-46s %8.3f s  (inside: %.3f s)\n' "ours, repeat check in the same run" "${result[$n,ours_repeat]}" \
    "$repeat_inner"
  printf '  %-46s %8.3f s\n' "floor: bare pipelined TOPs" "${result[$n,bare_floor]}"
  printf '  %-46s %8.3f s\n' "mpop --status-only" "${result[$n,mpop_status]}"
  printf '  %-46s %8.3f s\n' "fetchmail -c" "${result[$n,fetchmail_check]}"
  if [[ $programs == *background_check* ]]; then
    printf '  %-46s %8.3f s\n' "background check: timer 12's tick to the notice" "${result[$n,background_check]}"
    QL_BENCH_PASSWORD=$password "$check_bin" "127.0.0.1:$port" "$user" "${QL_BENCH_CHECKS:-100}" >"$dir/check.out"
    read -r _ _ _ _ _ rss1 _ rssn _ checks <"$dir/check.out"
    printf '  %-46s %s KiB after the first, %s KiB after %s\n' "background check: resident memory" "$rss1" "$rssn" \
      "$checks"
  fi
  ratio() { python3 -c "print('%.2f' % (${result[$n,$1]} / ${result[$n,$2]}))"; }
  within() { python3 -c "import sys; sys.exit(0 if ${result[$n,$1]} <= $3 * ${result[$n,$2]} else 1)"; }
  printf '  first / floor %s, first / mpop %s, repeat / mpop %s\n' "$(ratio ours bare_floor)" \
    "$(ratio ours mpop_status)" "$(ratio ours_repeat mpop_status)"
  # Our process loads the toolkit's libraries, which the program does once at
  # start-up, not for each check: the same ratios for the check alone.
  printf '  without our process start: first / floor %s, repeat / mpop %s\n' \
    "$(python3 -c "print('%.2f' % ($first_inner / ${result[$n,bare_floor]}))")" \
    "$(python3 -c "print('%.2f' % ($repeat_inner / ${result[$n,mpop_status]}))")"
  if [ "$n" = 500 ] && ! within ours mpop_status 1.5; then echo "  over the goal: 500 first / mpop > 1.5"; missed=1; fi
  if [ "$n" = 5000 ]; then
    within ours bare_floor 1.2 || { echo "  over the goal: 5000 first / floor > 1.2"; missed=1; }
    within ours_repeat mpop_status 1.5 || { echo "  over the goal: 5000 repeat / mpop > 1.5"; missed=1; }
  fi
done

first=${sizes%% *}
if [ "$first" != "$sizes" ]; then
  echo
  echo "growth from $first messages (time / time at $first):"
  for n in $sizes; do
    printf '  %6s messages: first %s x, repeat %s x, floor %s x, mpop %s x\n' "$n" \
      "$(python3 -c "print('%.1f' % (${result[$n,ours]} / ${result[$first,ours]}))")" \
      "$(python3 -c "print('%.1f' % (${result[$n,ours_repeat]} / ${result[$first,ours_repeat]}))")" \
      "$(python3 -c "print('%.1f' % (${result[$n,bare_floor]} / ${result[$first,bare_floor]}))")" \
      "$(python3 -c "print('%.1f' % (${result[$n,mpop_status]} / ${result[$first,mpop_status]}))")"
  done
fi
exit $missed
