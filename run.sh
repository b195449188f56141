#!/usr/bin/env bash
# Builds QuorLine and starts it. Arguments go to the program (try --help);
# with none it runs the demo (--demo): a throwaway phonebook and settings.
# Installs and builds only what the program needs: no tests, no benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
# What the set-up and the build say goes to standard error: standard output
# is the program's own (./run.sh --version prints the version alone).
scripts/setup.sh run >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQL_TESTS=OFF >/dev/null
cmake --build build --target programs >&2
if [ $# -eq 0 ]; then set -- --demo; fi
exec build/src/quorline "$@"
