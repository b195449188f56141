#!/usr/bin/env bash
# CI: every suite built with ThreadSanitizer and run (the threaded ones, the
# registry, Remote Access, the clock and messages across threads, POP3 and
# the mail workers, with the rest); a race in our code fails. Qt and GLib are
# not instrumented: what comes from them is suppressed in tests/tsan.supp,
# each entry with its reason.
# Usage: scripts/tsan.sh   (builds into build-tsan, or QL_TSAN_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QL_TSAN_BUILD_DIR:-build-tsan}
# Tests that cannot run under the checker, each with the reason.
skip=(
  # They start the line tool through QProcess, which forks with
  # clone(CLONE_VM|CLONE_VFORK): until its exec the child runs in this
  # process's memory, where what it does through the checker's interceptors
  # lands in the checker's own state; from then on it reports accesses made
  # under one lock as races.
  '^CrossProcessTest\.'
)
cmake -S . -B "$build" -G Ninja -DQL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
# The runtime needs a memory layout that strong address randomisation (a
# kernel with vm.mmap_rnd_bits above 28) can break; then it runs without.
norandom=()
if ! "$build/tests/test_reg" --gtest_list_tests >/dev/null 2>&1; then
  norandom=(setarch "$(uname -m)" -R)
  echo "ThreadSanitizer: running without address randomisation"
fi
"${norandom[@]}" ctest --test-dir "$build" -E "$(IFS='|'; echo "${skip[*]}")" --output-on-failure -j"$(nproc)" \
  --timeout 300
