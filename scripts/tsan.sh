#!/usr/bin/env bash
# CI: the threaded suites (registry, Remote Access, the clock and messages
# across threads, POP3, the dial-cycle scenarios) built with ThreadSanitizer
# and run; a race in our code fails. Qt and GLib are not instrumented: what
# comes from them is suppressed in tests/tsan.supp, each entry with its reason.
# Usage: scripts/tsan.sh   (builds into build-tsan, or QL_TSAN_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QL_TSAN_BUILD_DIR:-build-tsan}
suites=(test_reg test_ras test_win test_mail test_scenarios)
# Tests that cannot run under the checker, each with the reason.
skip=(
  # They start the line tool through QProcess, whose child runs Qt's own
  # code between a raw clone the checker does not know of and exec; from
  # then on the checker reports accesses made under one lock as races.
  '^CrossProcessTest\.'
)
cmake -S . -B "$build" -G Ninja -DQL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${suites[@]}"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
# The runtime needs a memory layout that strong address randomisation (a
# kernel with vm.mmap_rnd_bits above 28) can break; then it runs without.
norandom=()
if ! "$build/tests/test_reg" --gtest_list_tests >/dev/null 2>&1; then
  norandom=(setarch "$(uname -m)" -R)
  echo "ThreadSanitizer: running without address randomisation"
fi
# ctest lists a suite not built here as <suite>_NOT_BUILT.
exclude="_NOT_BUILT\$|$(IFS='|'; echo "${skip[*]}")"
"${norandom[@]}" ctest --test-dir "$build" -E "$exclude" --output-on-failure -j"$(nproc)" --timeout 300
