#!/usr/bin/env bash
# The settings sheet's two times (command to sheet shown; OK with every page
# visited and full lists), measured by bench_config_sheet in several runs of
# its own; each run prints its medians over ten openings.
# Usage: bench/config_sheet.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-5}
program=$build/bench/bench_config_sheet
[ -x "$program" ] || { echo "no $program: build the target bench_config_sheet first" >&2; exit 2; }
for _ in $(seq "$runs"); do "$program"; done
