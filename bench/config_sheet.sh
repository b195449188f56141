#!/usr/bin/env bash
# The settings sheet's two times (command to sheet shown; OK with every page
# visited and full lists), measured by bench_config_sheet in several runs of
# its own; each run prints its medians over ten openings.
# Usage: bench/config_sheet.sh [RUNS] (build first: ./test.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$root/build/bench/bench_config_sheet
runs=${1:-5}
for _ in $(seq "$runs"); do "$program"; done
