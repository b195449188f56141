#!/usr/bin/env bash
# Instructions (callgrind's count, the whole process) of a first mail check
# of N messages by our client beside the bare pipelined floor, on a private
# plain Dovecot; with the functions that cost ours the most. The count does
# not drift with the machine's load, so one run of each is enough.
# Usage: bench/pop3_instructions.sh [BUILD_DIR] [N]   (needs valgrind)
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
sizes=${2:-5000}
bin=$build/bench/bench_pop3_session
floor=$build/bench/bench_bare_pop3_pipeline
for b in "$bin" "$floor"; do
  [ -x "$b" ] || { echo "no $b: build the benchmarks first" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/setup.sh bench installs it)" >&2; exit 2; }
. "$(dirname "$0")/dovecot.sh"

user=bench$sizes
QL_BENCH_PASSWORD=$password "$bin" "pop3://127.0.0.1:$port" "$user" >/dev/null  # Dovecot builds its index
count() {  # the instructions of the command's whole run
  local out=$dir/callgrind.$1
  shift
  QL_BENCH_PASSWORD=$password valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >"$out.stdout" 2>"$out.log" ||
    { cat "$out.log" >&2; exit 1; }
  awk '/^summary:/ { print $2 }' "$out"
}
ours=$(count ours "$bin" "pop3://127.0.0.1:$port" "$user")
bare=$(count floor "$floor" 127.0.0.1 "$port" "$user")
# QL_CALLGRIND_OUT=FILE keeps our client's profile for callgrind_annotate.
if [ -n "${QL_CALLGRIND_OUT:-}" ]; then cp "$dir/callgrind.ours" "$QL_CALLGRIND_OUT"; fi
printf '%s messages, first check, instructions: ours %.1f M, floor %.1f M, ratio %.2f\n' "$sizes" \
  "$(awk -v n="$ours" 'BEGIN { print n / 1e6 }')" "$(awk -v n="$bare" 'BEGIN { print n / 1e6 }')" \
  "$(awk -v a="$ours" -v b="$bare" 'BEGIN { print a / b }')"
# The check alone, without the process's start (loading the toolkit's
# libraries, which the running program did long before).
inside=$(callgrind_annotate --inclusive=yes "$dir/callgrind.ours" 2>/dev/null |
  awk '!done && /pop3_session.cpp:.*Check\(char const\*/ { gsub(",", "", $1); print $1; done = 1 }')
printf 'the check alone: ours %.1f M, ratio to the whole floor %.2f\n' "$(awk -v n="$inside" 'BEGIN { print n / 1e6 }')" \
  "$(awk -v a="$inside" -v b="$bare" 'BEGIN { print a / b }')"
echo "ours, the costliest functions (inclusive):"
callgrind_annotate --inclusive=yes "$dir/callgrind.ours" 2>/dev/null | grep -E "^ *[0-9,]+ \(" | sed -n 2,26p || true
