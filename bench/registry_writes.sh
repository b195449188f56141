#!/usr/bin/env bash
# The cost of applying a full Email page: 512 registry writes in a row.
# Usage: bench/registry_writes.sh [BUILD_DIR] [RUNS]
# Prints the median of RUNS runs for each round. Each write that changes the
# hive flushes it to the disk before the rename, so the first two rounds
# measure the disk's flush as much as the program (there is no limit). The
# floor is the file system's cost of the changed round: the hive's bytes
# written, flushed and renamed as many times.
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-5}
bin=$build/bench/bench_registry_writes
[ -x "$bin" ] || { echo "no $bin: build the target bench_registry_writes first" >&2; exit 2; }

results=$(for _ in $(seq "$runs"); do "$bin"; done)
declare -A median
for round in new changed unchanged floor; do
  sorted=$(echo "$results" | awk -v r=$round '$1 == r { print $3 }' | sort -g)
  median[$round]=$(echo "$sorted" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  range=$(echo "$sorted" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }')
  writes=$(echo "$results" | awk -v r=$round '$1 == r { print $2; exit }')
  printf '%-9s %s writes: %.4f s (median of %s, %s)\n' "$round" "$writes" "${median[$round]}" "$runs" "$range"
done
awk -v c="${median[changed]}" -v f="${median[floor]}" 'BEGIN { printf "changed / floor %.2f\n", c / f }'
echo "$results" | awk '$1 == "hive_bytes" { print "hive file: " $2 " bytes"; exit }'
