#!/usr/bin/env bash
# CI: the threaded suites (the registry, Remote Access, the clock and
# messages across threads and workers, POP3 and the mail checks, the dial
# cycle) built with ThreadSanitizer and run, with the programs they start; a
# race in our code fails. The other suites are left out to keep CI short on
# a small machine. Qt and GLib are not instrumented: what comes from them is
# suppressed in tests/tsan.supp, each entry with its reason.
# Usage: scripts/tsan.sh   (builds into build-tsan, or QL_TSAN_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QL_TSAN_BUILD_DIR:-build-tsan}
# Each suite brings the programs it starts (tests/CMakeLists.txt).
suites=(test_reg test_ras test_win test_mail test_scenarios)
# Tests that cannot run under the checker, each with the reason.
skip=(
  # They start the line tool through QProcess, which forks with
  # clone(CLONE_VM|CLONE_VFORK): until its exec the child runs in this
  # process's memory, where what it does through the checker's interceptors
  # lands in the checker's own state; from then on it reports accesses made
  # under one lock as races.
  '^CrossProcessTest\.'
  '^AsUserTest\.'
  '^PppdTest\.ALaterProcessFindsTheConnectionAndHangsItUp$'
  # The desktop-notification tests' own bus object: QtDBus takes a
  # connection down on its own thread, under Qt's futex locks that the
  # checker cannot see, and reads the object as it goes. The program's side
  # of those calls runs on the window thread alone.
  '^DesktopNotification\.'
  # The layouts again at other scale factors: their suite is not built here.
  '\.at_scale_'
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
# ctest names each suite not built here <suite>_NOT_BUILT.
"${norandom[@]}" ctest --test-dir "$build" -E "_NOT_BUILT\$|$(IFS='|'; echo "${skip[*]}")" --output-on-failure \
  -j"$(nproc)" --timeout 300
