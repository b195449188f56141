#!/usr/bin/env bash
# ./run.sh passes the program's own output through and nothing else: what
# the set-up and the build print goes to standard error. It runs a copy of
# the script against stand-ins for the set-up, cmake and the program.
# Usage: check_run.sh RUN_SCRIPT
set -uo pipefail
bash=$(command -v bash)
work=$(mktemp -d /tmp/quorline-run-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/build/src" "$work/bin"
cp "$1" "$work/tree/run.sh"
stub() {  # PATH BODY
  printf '#!%s\n%s\n' "$bash" "$2" >"$1"
  chmod +x "$1"
}
stub "$work/tree/scripts/setup.sh" 'echo "Installing: nothing"'
stub "$work/bin/cmake" 'echo "Re-checking globbed directories..."; echo "ninja: no work to do."'
stub "$work/tree/build/src/quorline" 'echo "quorline 3.10 $*"'
out=$(PATH="$work/bin:$PATH" "$work/tree/run.sh" --version 2>"$work/err")
if [ "$out" != "quorline 3.10 --version" ]; then
  echo "FAIL: ./run.sh --version printed:"
  echo "$out"
  exit 1
fi
if ! grep -q "no work to do" "$work/err"; then
  echo "FAIL: the build's own output went nowhere"
  exit 1
fi
echo "ok"
