#!/usr/bin/env bash
# The cost of registry writes.
# Usage: bench/registry_writes.sh [BUILD_DIR] [RUNS]
# Rounds of 512 writes in a row (applying a full Email page): the median of
# RUNS runs for each round. Each write that changes the hive flushes it to
# the disk before the rename, so the first two rounds measure the disk's
# flush as much as the program (there is no limit).
# Single writes on a hive of 40,000 values, each taking turns with the
# file-system floor (the same bytes written, flushed and renamed): median,
# min and max over every run's writes, and the changed write's median over
# the floor's.
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-5}
bin=$build/bench/bench_registry_writes
[ -x "$bin" ] || { echo "no $bin: build the target bench_registry_writes first" >&2; exit 2; }

results=$(for _ in $(seq "$runs"); do "$bin"; done)
# Field 2 of the lines named $1: median, min, max.
stats() {
  echo "$results" | awk -v r="$1" -v f="$2" '$1 == r { print $f }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.6f %.6f %.6f\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
for round in new changed unchanged; do
  read -r median _ _ <<<"$(stats $round 3)"
  writes=$(echo "$results" | awk -v r=$round '$1 == r { print $2; exit }')
  printf '%-9s %s writes: %.3f s (median of %s)\n' "$round" "$writes" "$median" "$runs"
done
echo "$results" | awk '$1 == "hive_bytes" { print "hive file: " $2 " bytes"; exit }'

values=$(echo "$results" | awk '$1 == "big_values" { print $2; exit }')
bytes=$(echo "$results" | awk '$1 == "big_bytes" { print $2; exit }')
echo "one write on a hive of $values values ($bytes bytes), taking turns with the floor:"
for what in big_changed floor big_unchanged; do
  read -r median min max <<<"$(stats $what 2)"
  count=$(echo "$results" | awk -v r=$what '$1 == r' | wc -l)
  awk -v w="$what" -v m="$median" -v lo="$min" -v hi="$max" -v n="$count" 'BEGIN {
    printf "  %-13s median %8.3f ms  (min %.3f, max %.3f, %s writes)\n", w, m * 1000, lo * 1000, hi * 1000, n }'
done
read -r changed _ _ <<<"$(stats big_changed 2)"
read -r floor _ _ <<<"$(stats floor 2)"
awk -v c="$changed" -v f="$floor" 'BEGIN { printf "  changed write / floor: %.2fx\n", c / f }'
