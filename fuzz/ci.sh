#!/usr/bin/env bash
# CI: builds the fuzz targets and runs each over its corpus plus a fixed
# number of generated inputs from a fixed seed, so that a commit which changes
# nothing a target reaches never fails on a new random input.
# Usage: fuzz/ci.sh   (QL_FUZZ_RUNS inputs per target, 50000 unless set)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QL_FUZZ_BUILD_DIR:-build-fuzz}
runs=${QL_FUZZ_RUNS:-50000}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# A target for each seed corpus.
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir "$work/$target"
  # New inputs go to the scratch folder first named, never into the tree.
  if "$build/fuzz_$target" -seed=1 -runs="$runs" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work/$target" "$corpus" >"$work/$target.log" 2>&1; then
    echo "fuzz_$target: $runs inputs, $(ls "$corpus" | wc -l) seeds: passed"
  else
    echo "fuzz_$target FAILED:" >&2
    tail -n 30 "$work/$target.log" >&2
    for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$crash" ] && { echo "input (base64): $(base64 -w0 "$crash")" >&2; rm -f "$crash"; }
    done
    status=1
  fi
done
exit $status
