#!/usr/bin/env bash
# The cost of applying a full Email page: 512 registry writes in a row.
# Usage: bench/registry_writes.sh [BUILD_DIR] [RUNS]
# Prints the median of RUNS runs for each round. Each write that changes the
# hive flushes it to the disk before the rename, so the first two rounds
# measure the disk's flush as much as the program (there is no limit).
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-5}
bin=$build/bench/bench_registry_writes
[ -x "$bin" ] || { echo "no $bin: build the target bench_registry_writes first" >&2; exit 2; }

results=$(for _ in $(seq "$runs"); do "$bin"; done)
for round in new changed unchanged; do
  median=$(echo "$results" | awk -v r=$round '$1 == r { print $3 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  writes=$(echo "$results" | awk -v r=$round '$1 == r { print $2; exit }')
  printf '%-9s %s writes: %.3f s (median of %s)\n' "$round" "$writes" "$median" "$runs"
done
echo "$results" | awk '$1 == "hive_bytes" { print "hive file: " $2 " bytes"; exit }'
