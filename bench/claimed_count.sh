#!/usr/bin/env bash
# One background check of the whole program (bench_mail_check) against a
# server that claims 2,147,483,647 messages (bench/claiming_pop3.py: one that
# lists none of them, one that refuses every TOP) and against a well-behaved
# mailbox of SIZE messages on a private Dovecot: wall time of the whole run
# and its peak resident memory, each the median (min-max) of RUNS runs. With a
# second build folder the two programs take turns run by run (A B A B). A run
# that has not ended after LIMIT seconds is stopped and counted at the limit.
# Goal: the claiming servers fail in under a second with under 50 MB.
# Usage: bench/claimed_count.sh BUILD_DIR [RUNS] [SIZE] [OTHER_BUILD_DIR] [LIMIT]
set -euo pipefail
builds=("$1")
runs=${2:-5}
size=${3:-5000}
[ -n "${4:-}" ] && builds+=("$4")
limit=${5:-30}
for b in "${builds[@]}"; do
  [ -x "$b/bench/bench_mail_check" ] || { echo "no $b/bench/bench_mail_check: build the benchmarks first" >&2; exit 2; }
done
command -v /usr/bin/time >/dev/null || [ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (package time)" >&2; exit 2; }
sizes=$size
. "$(dirname "$0")/dovecot.sh"

servers=()
for mode in unlisted refusing; do
  python3 "$(dirname "$0")/claiming_pop3.py" $mode >"$dir/$mode.port" &
  servers+=($!)
  for _ in $(seq 100); do [ -s "$dir/$mode.port" ] && break; sleep 0.05; done
done
trap 'kill "${servers[@]}" 2>/dev/null || true; cleanup' EXIT

# The first visit builds Dovecot's index of the mailbox.
QL_BENCH_PASSWORD=$password "${builds[0]}/bench/bench_mail_check" "127.0.0.1:$port" bench$size 1 >/dev/null 2>&1

declare -A wall rss ends
cases="unlisted refusing honest"
for _ in $(seq "$runs"); do
  for c in $cases; do
    for i in "${!builds[@]}"; do
      if [ $c = honest ]; then
        target=("127.0.0.1:$port" bench$size) same=()
      else
        target=("127.0.0.1:$(cat "$dir/$c.port")" ann) same=(QL_BENCH_SAME=1)
      fi
      # time(1) is the bench's parent, so a bench stopped at the limit is still measured.
      /usr/bin/time -f '%e %M' -o "$dir/time" env "${same[@]}" QL_BENCH_PASSWORD=$password \
        "${builds[$i]}/bench/bench_mail_check" "${target[@]}" 1 >"$dir/out" 2>"$dir/err" &
      timer=$!
      for _ in $(seq $((limit * 10))); do kill -0 $timer 2>/dev/null || break; sleep 0.1; done
      kill -0 $timer 2>/dev/null && kill -KILL $(cat /proc/$timer/task/$timer/children) 2>/dev/null
      wait $timer || true
      read -r seconds kib < <(tail -1 "$dir/time")
      signal=$(sed -n 's/.*terminated by signal \([0-9]*\).*/\1/p' "$dir/time")
      wall[$i,$c]+="$seconds "
      rss[$i,$c]+="$kib "
      case "$signal" in
        "") how="ended" ;;
        9) how="stopped at the limit" ;;
        *) how="killed by signal $signal" ;;
      esac
      grep -q "$how" <<<"${ends[$i,$c]:-}" || ends[$i,$c]+="${ends[$i,$c]:+, }$how"
    done
  done
done

stat() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
printf '\nOne check, whole process, median (min-max) of %s runs, taking turns; runs stopped at %s s\n' "$runs" "$limit"
for i in "${!builds[@]}"; do
  echo "  ${builds[$i]}:"
  for c in $cases; do
    label=$c; [ $c = honest ] && label="$size on Dovecot"
    printf '    %-16s wall s %-22s peak KiB %-26s %s\n' "$label" "$(stat "${wall[$i,$c]}")" "$(stat "${rss[$i,$c]}")" \
      "${ends[$i,$c]}"
  done
done
