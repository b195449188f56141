#!/usr/bin/env bash
# One mail check of a mailbox of 500 messages on a private Dovecot: our
# client reading every message's sender, subject and size (Login, Stat, Top
# for each, Quit) beside `mpop --status-only` and `fetchmail -c`, which only
# count the messages. Prints the median of RUNS runs of each and fails when
# ours takes more than 3 times mpop's time.
# Usage: bench/pop3_compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-7}
messages=500
bin=$build/bench/bench_pop3_session
[ -x "$bin" ] || { echo "no $bin: build the target bench_pop3_session first" >&2; exit 2; }
for tool in dovecot mpop fetchmail python3 setsid; do
  command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] || { echo "$tool is not installed" >&2; exit 2; }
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
mkdir -p "$dir"/{run,state,log} "$dir/home/bench/Maildir"/{new,cur,tmp}
echo "bench:{PLAIN}$password:$uid:$gid::$dir/home/bench::" >"$dir/users"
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
python3 - "$dir/home/bench/Maildir/new" $messages <<'PY'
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
[ "$(id -u)" -eq 0 ] && chown -R "$uid:$gid" "$dir/home/bench"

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
printf 'set no syslog\npoll 127.0.0.1 service %s protocol pop3 auth password user "bench" password "%s" sslproto %s\n' \
  "$port" "$password" "''" >"$dir/fetchmailrc"
chmod 600 "$dir/fetchmailrc"

ours() { QL_BENCH_PASSWORD=$password "$bin" "127.0.0.1:$port" bench >"$dir/ours.out"; }
mpop_status() {
  mpop -C "$dir/mpoprc" --host=127.0.0.1 --port="$port" --tls=off --auth=user --user=bench \
    --passwordeval="echo $password" --status-only --delivery="mbox,$dir/mbox" --uidls-file="$dir/uidls" >"$dir/mpop.out"
}
fetchmail_check() {
  # -c exits 0 when there is mail.
  HOME=$dir FETCHMAILHOME=$dir fetchmail -f "$dir/fetchmailrc" -c --pidfile "$dir/fetchmail.pid" >"$dir/fetchmail.out" 2>&1
}

median_of() {
  local fn=$1 times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N)
    $fn || { echo "$fn failed:" >&2; cat "$dir"/*.out >&2; exit 1; }
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ours  # the first visit builds Dovecot's index of the mailbox
t_ours=$(median_of ours)
t_mpop=$(median_of mpop_status)
t_fetchmail=$(median_of fetchmail_check)
read -r _ count _ inner _ <"$dir/ours.out"
printf 'mailbox: %s messages on Dovecot %s, median of %s runs\n' "$count" "$(dovecot --version | cut -d' ' -f1)" "$runs"
printf '%-40s %8.3f s  (inside the program: %.3f s)\n' "ours: Login, Stat, Top x $count, Quit" "$t_ours" "$inner"
printf '%-40s %8.3f s  (%s)\n' "mpop --status-only" "$t_mpop" "$(grep -o 'total: .*' "$dir/mpop.out" | head -1)"
printf '%-40s %8.3f s  (%s)\n' "fetchmail -c" "$t_fetchmail" "$(grep -m1 'message' "$dir/fetchmail.out")"
# The program's whole background check on the same server: timer 12's tick
# to the notice shown, and its memory after many checks (bench_mail_check).
check_bin=$build/bench/bench_mail_check
if [ -x "$check_bin" ]; then
  check_times=()
  for _ in $(seq "$runs"); do
    QL_BENCH_PASSWORD=$password "$check_bin" "127.0.0.1:$port" bench 1 >"$dir/check.out"
    check_times+=("$(awk '{ print $2 }' "$dir/check.out")")
  done
  t_check=$(printf '%s\n' "${check_times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%-40s %8.3f s\n' "background check: tick to notice" "$t_check"
  QL_BENCH_PASSWORD=$password "$check_bin" "127.0.0.1:$port" bench "${QL_BENCH_CHECKS:-100}" >"$dir/check.out"
  read -r _ median _ first _ rss1 _ rssn _ n <"$dir/check.out"
  printf '%-40s %8s KiB after the first, %s KiB after %s (median check %.3f s)\n' "background check: resident memory" \
    "$rss1" "$rssn" "$n" "$median"
fi
ratio=$(python3 -c "print('%.2f' % ($t_ours / $t_mpop))")
echo "ours / mpop: $ratio (goal: at most 3)"
python3 -c "import sys; sys.exit(0 if $t_ours <= 3 * $t_mpop else 1)" || { echo "over the goal" >&2; exit 1; }
