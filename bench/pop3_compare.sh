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
for tool in mpop fetchmail; do
  command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] || { echo "$tool is not installed (scripts/setup.sh bench installs it)" >&2; exit 2; }
done
. "$(dirname "$0")/dovecot.sh"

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
