#!/usr/bin/env bash
# Mail checks of mailboxes of several sizes on one private Dovecot, plain or
# over TLS (from the first byte, or after STLS, trusting a copy of the
# system's whole store: see dovecot.sh). Our client reads every message's
# sender, subject and size (Login, Stat, Top for each, Quit), first in a fresh
# process and then again in the same one (the repeat finds the headers of the
# first). Its peers:
#   first check   a bare client that sends the same TOPs pipelined (the floor)
#   repeat check  `mpop --status-only` with pipelining on and off (the faster
#                 of the two is the peer) and, plain only, `fetchmail -c`:
#                 they only count the messages, as a repeat check reads none
# Ours is given twice: the whole process, and the check inside it (what a
# user of the running program waits for). The programs take turns run by
# run; each figure is the median of RUNS runs with its range.
# Goals (the script fails when one is missed): plain, a first check of 5,000
# at most 1.2 x the floor, a repeat check of 5,000 and a first check of 500
# at most 1.5 x mpop; over TLS, the check inside our process at most 1.2 x
# the floor (first) and 1.2 x mpop (repeat) at every size.
# Usage: bench/pop3_compare.sh [BUILD_DIR] [RUNS] [SIZES] [SECURITY]
#   SIZES: "500 5000 50000"; SECURITY: plain (default), pop3s or stls
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-7}
sizes=${3:-500 5000}
security=${4:-plain}
bin=$build/bench/bench_pop3_session
floor=$build/bench/bench_bare_pop3_pipeline
[ "$security" != plain ] && floor=$build/bench/bench_bare_pop3_tls
for b in "$bin" "$floor"; do
  [ -x "$b" ] || { echo "no $b: build the benchmarks first" >&2; exit 2; }
done
for tool in mpop fetchmail; do
  command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] || { echo "$tool is not installed (scripts/setup.sh bench installs it)" >&2; exit 2; }
done
case $security in
  plain) tls=0 ;;
  pop3s | stls) tls=1 ;;
  *) echo "SECURITY is plain, pop3s or stls" >&2; exit 2 ;;
esac
. "$(dirname "$0")/dovecot.sh"

case $security in
  plain) entry=pop3://127.0.0.1:$port floor_port=$port mpop_tls="tls off" ;;
  pop3s) entry=pop3s://127.0.0.1:$tlsport floor_port=$tlsport
         mpop_tls="tls on
tls_starttls off
port $tlsport
tls_trust_file $SSL_CERT_FILE" ;;
  stls) entry=pop3+stls://127.0.0.1:$port floor_port=$port
        mpop_tls="tls on
tls_starttls on
tls_trust_file $SSL_CERT_FILE" ;;
esac

# mpop reads the password from its file: no shell is started per run.
{
  printf 'defaults\nhost 127.0.0.1\nport %s\nauth user\npassword %s\ndelivery mbox %s\nuidls_file %s\n%s\n' \
    "$port" "$password" "$dir/mbox" "$dir/uidls" "$mpop_tls"
  for n in $sizes; do
    printf '\naccount on%s\nuser bench%s\npipelining on\n' "$n" "$n"
    printf '\naccount off%s\nuser bench%s\npipelining off\n' "$n" "$n"
  done
} >"$dir/mpoprc"
chmod 600 "$dir/mpoprc"

user= n=
ours() { QL_BENCH_PASSWORD=$password "$bin" "$entry" "$user" >"$dir/ours.out"; }
# Two checks in one process; its time less the first check's is the repeat's.
ours_repeat() { QL_BENCH_PASSWORD=$password "$bin" "$entry" "$user" 2 >"$dir/repeat.out"; }
floor_mode=
[ "$security" != plain ] && floor_mode=$security
bare_floor() { QL_BENCH_PASSWORD=$password "$floor" 127.0.0.1 "$floor_port" "$user" $floor_mode >"$dir/floor.out"; }
# The program's whole background check, timer 12's tick to the notice shown
# (its figure is the one it prints: the process's start-up is not in it).
check_bin=$build/bench/bench_mail_check
background_check() { QL_BENCH_PASSWORD=$password "$check_bin" "127.0.0.1:$port" "$user" 1 >"$dir/check.out"; }
mpop_on() { mpop -C "$dir/mpoprc" --status-only "on$n" >"$dir/mpop.out"; }
mpop_off() { mpop -C "$dir/mpoprc" --status-only "off$n" >"$dir/mpop.out"; }
fetchmail_check() {
  # -c exits 0 when there is mail.
  HOME=$dir FETCHMAILHOME=$dir fetchmail -f "$dir/fetchmailrc" -c --pidfile "$dir/fetchmail.pid" >"$dir/fetchmail.out" 2>&1
}

now() { date +%s.%N; }
inner() { awk -v line="$2" 'NR == line { print $4 }' "$1"; }
# "median (min-max)" of the numbers on standard input, in milliseconds.
summary() { sort -g | awk '{ v[NR] = $1 * 1000 } END { printf "%7.1f ms (%.1f-%.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

declare -A result
missed=0
for n in $sizes; do
  user=bench$n
  printf 'set no syslog\npoll 127.0.0.1 service %s protocol pop3 auth password user "%s" password "%s" sslproto %s\n' \
    "$port" "$user" "$password" "''" >"$dir/fetchmailrc"
  chmod 600 "$dir/fetchmailrc"
  ours  # the first visit builds Dovecot's index of the mailbox
  declare -A times=()
  programs="ours ours_repeat bare_floor mpop_on mpop_off"
  [ "$security" = plain ] && programs+=" fetchmail_check"
  [ "$n" = 500 ] && [ "$security" = plain ] && [ -x "$check_bin" ] && programs+=" background_check"
  for _ in $(seq "$runs"); do  # each program once a round: A B C D A B C D ...
    for fn in $programs; do
      t0=$(now)
      $fn || { echo "$fn failed for $n messages:" >&2; cat "$dir"/*.out >&2; exit 1; }
      t1=$(now)
      t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.5f", b - a }')
      if [ $fn = ours ]; then times[ours_inner]+="$(inner "$dir/ours.out" 1) "; fi
      if [ $fn = ours_repeat ]; then
        t=$(awk -v t="$t" -v first="$(inner "$dir/repeat.out" 1)" 'BEGIN { printf "%.5f", t - first }')
        times[repeat_inner]+="$(inner "$dir/repeat.out" 2) "
      fi
      [ $fn = background_check ] && t=$(awk '{ print $2 }' "$dir/check.out")
      times[$fn]+="$t "
    done
  done
  for fn in $programs ours_inner repeat_inner; do
    result[$n,$fn]=$(tr ' ' '\n' <<<"${times[$fn]}" | grep . | median)
    result[$n,$fn,text]=$(tr ' ' '\n' <<<"${times[$fn]}" | grep . | summary)
  done
  # The faster of mpop's two modes is its figure.
  best=mpop_on
  python3 -c "import sys; sys.exit(0 if ${result[$n,mpop_off]} < ${result[$n,mpop_on]} else 1)" && best=mpop_off
  result[$n,mpop]=${result[$n,$best]}
  read -r _ count _ <"$dir/ours.out"
  printf '\n%s messages, %s, on Dovecot %s, median (min-max) of %s runs each, taking turns\n' "$count" "$security" \
    "$(dovecot --version | cut -d' ' -f1)" "$runs"
  [ "$tls" = 1 ] && printf '  (the trust store holds %s certificates)\n' "$trusted"
  printf '  %-44s %s   inside: %s\n' "ours, first check" "${result[$n,ours,text]}" "${result[$n,ours_inner,text]}"
  printf '  %-44s %s   inside: %s\n' "ours, repeat check in the same run" "${result[$n,ours_repeat,text]}" \
    "${result[$n,repeat_inner,text]}"
  printf '  %-44s %s\n' "floor: bare pipelined TOPs" "${result[$n,bare_floor,text]}"
  printf '  %-44s %s\n' "mpop --status-only, pipelining on" "${result[$n,mpop_on,text]}"
  printf '  %-44s %s\n' "mpop --status-only, pipelining off" "${result[$n,mpop_off,text]}"
  [[ $programs == *fetchmail* ]] && printf '  %-44s %s\n' "fetchmail -c" "${result[$n,fetchmail_check,text]}"
  if [[ $programs == *background_check* ]]; then
    printf '  %-44s %s\n' "background check: timer 12's tick to notice" "${result[$n,background_check,text]}"
  fi
  ratio() { python3 -c "print('%.2f' % (${result[$n,$1]} / ${result[$n,$2]}))"; }
  within() { python3 -c "import sys; sys.exit(0 if ${result[$n,$1]} <= $3 * ${result[$n,$2]} else 1)"; }
  printf '  whole process: first / floor %s, repeat / mpop (%s) %s\n' "$(ratio ours bare_floor)" "${best#mpop_}" \
    "$(ratio ours_repeat mpop)"
  # Our process loads the toolkit's libraries, which the program does once at
  # start-up, not for each check: the same ratios for the check alone.
  printf '  inside:        first / floor %s, repeat / mpop %s\n' "$(ratio ours_inner bare_floor)" \
    "$(ratio repeat_inner mpop)"
  if [ "$tls" = 1 ]; then
    within ours_inner bare_floor 1.2 || { echo "  over the goal: first inside / floor > 1.2"; missed=1; }
    within repeat_inner mpop 1.2 || { echo "  over the goal: repeat inside / mpop > 1.2"; missed=1; }
  else
    if [ "$n" = 500 ] && ! within ours mpop 1.5; then echo "  over the goal: 500 first / mpop > 1.5"; missed=1; fi
    if [ "$n" = 5000 ]; then
      within ours bare_floor 1.2 || { echo "  over the goal: 5000 first / floor > 1.2"; missed=1; }
      within ours_repeat mpop 1.5 || { echo "  over the goal: 5000 repeat / mpop > 1.5"; missed=1; }
    fi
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
      "$(python3 -c "print('%.1f' % (${result[$n,mpop]} / ${result[$first,mpop]}))")"
  done
fi
exit $missed
