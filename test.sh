#!/usr/bin/env bash
# Builds QuorLine with its tests and runs them all (each case its own process).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
build=${QL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
# What Qt and fontconfig keep until exit is not a leak of ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
