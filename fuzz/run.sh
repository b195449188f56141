#!/usr/bin/env bash
# Fuzzes for as long as asked, every target at once (or those named), each
# growing its own corpus in the build folder from the seeds in the tree.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]     (SECONDS: 600 unless given)
# Inputs that break a property are left in BUILD/artifacts; a new input worth
# keeping as a seed is copied into fuzz/corpus/TARGET by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QL_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
done
status=0
wait || status=1
# Per target: executions a second, and coverage (edges) and features reached.
for target in "${targets[@]}"; do
  log=$build/$target.log
  speed=$(awk '/stat::average_exec_per_sec/ { print $NF }' "$log")
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  if grep -q -E 'ERROR: libFuzzer|property broken|runtime error' "$log"; then
    echo "$target: FAILED, see $log"
    status=1
  else
    printf '%-16s %8s exec/s   %s\n' "$target" "${speed:-?}" "$cov"
  fi
done
exit $status
