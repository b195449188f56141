#!/usr/bin/env bash
# Resident memory of the whole program over many background checks of a
# 500-message mailbox on a private Dovecot (bench_mail_check: the main window
# connects on the simulated line, then each check runs from timer 12's tick
# to the end of its worker), read after the first check and after the last.
# Two cases: every check finds new mail (each replaces the notice), and the
# mailbox stays as it is (one notice, then none). With a second build folder
# the two programs take turns run by run (A B A B); every figure is the
# median of RUNS runs. Goal: no growth after the first check but the status
# log's, which takes a line a check (each line costs the log control about
# 0.7 KiB) until the log reaches its bound, after about 3,700 checks.
# Usage: bench/mail_memory.sh [BUILD_DIR] [RUNS] [CHECKS] [OTHER_BUILD_DIR]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-5}
checks=${3:-100}
builds=("$build")
[ -n "${4:-}" ] && builds+=("$4")
for b in "${builds[@]}"; do
  [ -x "$b/bench/bench_mail_check" ] || { echo "no $b/bench/bench_mail_check: build the benchmarks first" >&2; exit 2; }
done
sizes=500
. "$(dirname "$0")/dovecot.sh"

# The first visit builds Dovecot's index of the mailbox.
QL_BENCH_PASSWORD=$password "${builds[0]}/bench/bench_mail_check" "127.0.0.1:$port" bench500 1 >/dev/null 2>&1

declare -A first last growth
cases="new-mail unchanged"
for _ in $(seq "$runs"); do
  for c in $cases; do
    for i in "${!builds[@]}"; do
      same=()
      [ $c = unchanged ] && same=(QL_BENCH_SAME=1)  # the bench looks only at whether it is set
      env "${same[@]}" QL_BENCH_PASSWORD=$password "${builds[$i]}/bench/bench_mail_check" "127.0.0.1:$port" \
        bench500 "$checks" >"$dir/out" 2>"$dir/err" || { cat "$dir/err" >&2; exit 1; }
      read -r _ _ _ _ _ rss1 _ rssn _ _ <"$dir/out"
      first[$i,$c]+="$rss1 "
      last[$i,$c]+="$rssn "
      growth[$i,$c]+="$((rssn - rss1)) "
    done
  done
done

printf '\nResident memory, %s checks of 500 messages on Dovecot %s, median of %s runs, taking turns\n' "$checks" \
  "$(dovecot --version | cut -d' ' -f1)" "$runs"
for i in "${!builds[@]}"; do
  echo "  ${builds[$i]}:"
  for c in $cases; do
    m() { tr ' ' '\n' <<<"$1" | grep . | median; }
    printf '    %-10s %6d KiB after the first, %6d KiB after %s, growth %5d KiB\n' "$c" "$(m "${first[$i,$c]}")" \
      "$(m "${last[$i,$c]}")" "$checks" "$(m "${growth[$i,$c]}")"
  done
done
