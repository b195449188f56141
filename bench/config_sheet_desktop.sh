#!/usr/bin/env bash
# The settings sheet's two times on a desktop (Xvfb and openbox, the xcb
# platform), driven with X input from one process, beside the same build's
# offscreen figures and a bare Qt floor: see config_sheet_desktop.py.
# Installs what it needs (setup.sh bench) and builds the three programs.
# Usage: bench/config_sheet_desktop.sh [BUILD_DIR] [RUNS] [OPENINGS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
"$root/scripts/setup.sh" bench >/dev/null
cmake --build "$build" --target quorline bench_config_sheet bench_bare_sheet >/dev/null
# The system's Python: python3-xlib is installed for it.
exec /usr/bin/python3 "$root/bench/config_sheet_desktop.py" "$build" "${@:2}"
