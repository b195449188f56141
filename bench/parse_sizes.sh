#!/usr/bin/env bash
# Parse times of large inputs (bench_parse_sizes), and the import of a
# number list on one line against one a line, as medians of several
# runs; given a second build of the program (say an older one), the two are
# run in turn, A B A B, since the machine is shared and drifts.
# Usage: bench/parse_sizes.sh [BUILD_DIR] [RUNS] [MEGABYTES] [OTHER_BUILD_DIR]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-5}
megabytes=${3:-50}
programs=("$build/bench/bench_parse_sizes")
[ $# -ge 4 ] && programs+=("$4/bench/bench_parse_sizes")
for p in "${programs[@]}"; do
  [ -x "$p" ] || { echo "no $p: build the target bench_parse_sizes first" >&2; exit 2; }
done

results=$(for _ in $(seq "$runs"); do
  for i in "${!programs[@]}"; do "${programs[$i]}" "$megabytes" | sed "s/^/$i /"; done
done)
for i in "${!programs[@]}"; do
  echo "${programs[$i]}:"
  for figure in hive_parse hive_first_read line_sections import_one_line import_a_line_each; do
    times=$(echo "$results" | awk -v i="$i" -v f=$figure '$1 == i && $2 == f && $NF ~ /^[0-9.]+$/ { print $NF }')
    if [ -z "$times" ]; then
      echo "$results" | awk -v i="$i" -v f=$figure '$1 == i && $2 == f { $1 = ""; print " " $0; exit }'
      continue
    fi
    median=$(echo "$times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    range=$(echo "$times" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }')
    size=$(echo "$results" | awk -v i="$i" -v f=$figure '$1 == i && $2 == f { $1 = $2 = $NF = ""; print; exit }')
    printf '  %-16s %-26s %.3f s (median of %s, %s)\n' "$figure" "$size" "$median" "$runs" "$range"
  done
done
