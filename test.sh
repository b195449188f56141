#!/usr/bin/env bash
# Builds QuorLine with its tests and runs them all (each case its own process).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
build=${QL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
