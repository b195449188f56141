#!/usr/bin/env bash
# Builds QuorLine with its tests and runs them all (each case its own process).
# QL_BUILD_DIR picks the build folder, QL_CMAKE_ARGS adds CMake options,
# QL_SETUP the set-up purpose (scripts/setup.sh; test unless set).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh "${QL_SETUP:-test}"
build=${QL_BUILD_DIR:-build}
# Tests on explicitly: ./run.sh configures the same folder without them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL_TESTS=ON ${QL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
# What Qt and fontconfig keep until exit is not a leak of ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300
# ctest names a skipped case without its reason: the cases print it.
grep -h '^SKIP: ' "$build/Testing/Temporary/LastTest.log" | sort | uniq -c || true
