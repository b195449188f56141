#!/usr/bin/env bash
# Runs one case of the modem line's suite (uml-cases.sh) against the real
# pppd, in a user-mode Linux kernel booted on the host's root file system,
# read-only (the host kernel need not have PPP). Exit 77 (skipped) with the
# reason where the kernel cannot start here.
# Usage: tests/pppd/uml-run.sh BUILD-FOLDER CASE [plain|sanitized]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build folder}" && pwd)
case=${2:?case}
kernel=/usr/bin/linux.uml
skip() {
    echo "SKIP: $*"
    exit 77
}
[ "${3:-plain}" = sanitized ] &&
    skip "a sanitized build: its shadow memory does not fit the user-mode kernel's address space"
[ -x $kernel ] || skip "$kernel is missing (Debian's user-mode-linux)"
modules=$(ls -d /usr/lib/uml/modules/*/ 2>/dev/null | head -1)
[ -n "$modules" ] || skip "no modules under /usr/lib/uml/modules"
for p in /usr/sbin/pppd /usr/bin/python3 /usr/sbin/ip /usr/sbin/insmod /usr/bin/setpriv; do
    [ -e $p ] || skip "$p is missing"  # pppd may be for dip alone: inside, root runs it
done
# The kernel's memory is a file under TMPDIR; its own files under HOME.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/console
# QL_BENCH: bench/pppd_line.py's options for its measure inside; QL_UML_TIMEOUT: seconds.
bench=${QL_BENCH:-}
TMPDIR=$work HOME=$work timeout "${QL_UML_TIMEOUT:-240}" $kernel mem=160M root=/dev/root rootfstype=hostfs rootflags=/ ro quiet \
    init="$here/uml-inside.sh" QL_CASE="$case" QL_BUILD="$build" QL_HERE="$here" QL_MODULES="${modules%/}" QL_BENCH="${bench// /,}" \
    con=null con0=null,fd:1 >"$out" 2>&1 </dev/null
status=$?
if ! grep -q '^QL-UML-UP' "$out"; then
    echo "the user-mode kernel did not start (status $status):"
    tail -15 "$out"
    skip "no user-mode kernel with PPP here"
fi
sed -n '/^QL-UML-UP/,$p' "$out" | grep -v '^QL-UML-UP'
grep -q '^QL-CASE-PASS' "$out"
