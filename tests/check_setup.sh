#!/usr/bin/env bash
# scripts/setup.sh installs only what its purpose needs and is missing,
# leaves a Dovecot that was there before alone, and without root or sudo
# names the packages instead. It runs against stand-ins for dpkg-query,
# apt-get, sudo, systemctl and id that note what they were asked.
# Usage: check_setup.sh SETUP_SCRIPT
set -uo pipefail
setup=$1
bash=$(command -v bash)
work=$(mktemp -d /tmp/quorline-setup-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

stub() {  # NAME BODY
  printf '#!%s\n%s\n' "$bash" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# Runs the script as user UID, with sudo or not, with the packages MISSING
# (blank-separated) not installed; leaves the stand-ins' notes in
# $work/calls, the script's standard error in $work/err and its status in $rc.
run() {  # PURPOSE UID SUDO MISSING
  rm -rf "$work/bin" "$work/calls"
  mkdir -p "$work/bin"
  touch "$work/calls"
  tr ' ' '\n' <<<"$4" >"$work/missing"
  ln -s "$(command -v grep)" "$work/bin/grep"
  stub dpkg-query 'grep -qx -- "${@: -1}" "$W/missing" && exit 1; printf "install ok installed"'
  stub id "echo $2"
  stub apt-get 'echo "apt-get $*" >>"$W/calls"'
  stub systemctl 'echo "systemctl $*" >>"$W/calls"'
  if [ "$3" = sudo ]; then stub sudo 'echo "sudo" >>"$W/calls"; exec "$@"'; fi
  rc=0
  env -i PATH="$work/bin" W="$work" "$bash" "$setup" "$1" >/dev/null 2>"$work/err" || rc=$?
}

expect() {  # WHAT CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "check_setup: $what" >&2
    echo "  calls: $(tr '\n' ';' <"$work/calls")" >&2
    echo "  stderr: $(cat "$work/err")" >&2
    failed=1
  fi
}
called() { grep -q -- "$1" "$work/calls"; }
not_called() { ! called "$1"; }
lacks() { ! grep -q -- "$1" "$2"; }

# Dovecot in use before the run: installing the rest leaves its service alone.
run test 0 none "libgtest-dev"
expect "installs what is missing" called "^apt-get install .*libgtest-dev"
expect "installs only what is missing" not_called "^apt-get install .*dovecot"
expect "leaves the Dovecot that was there alone" not_called "^systemctl"
expect "ends with status 0" test "$rc" -eq 0

# Nor does it add POP3 to that Dovecot: adding dovecot-pop3d is the user's to do.
run test 0 none "libgtest-dev dovecot-pop3d"
expect "adds no POP3 to a Dovecot that was there" not_called "^apt-get"
expect "says how to add it" grep -q "apt-get install dovecot-pop3d" "$work/err"
expect "ends with status 1 when it cannot go on" test "$rc" -eq 1

# A Dovecot this run installed is stopped and disabled again, after installing.
run test 0 none "dovecot-core dovecot-pop3d"
expect "installs the POP3 server" called "^apt-get install .*dovecot-core"
expect "stops the Dovecot it installed" called "^systemctl disable --now dovecot"
expect "stops it only after installing" \
  test "$(grep -n '^systemctl' "$work/calls" | cut -d: -f1)" -gt "$(grep -n '^apt-get install' "$work/calls" | cut -d: -f1)"

# Running the program needs neither the tests' libraries nor a POP3 server.
run run 0 none "libgtest-dev dovecot-core"
expect "run installs nothing the tests alone need" not_called "^apt-get"

# Nothing missing: nothing asked of anyone.
run test 1000 none ""
expect "nothing missing installs nothing" not_called "."
expect "nothing missing ends with status 0" test "$rc" -eq 0

# A normal user without sudo is told what to install as root.
run test 1000 none "libgtest-dev dovecot-core"
expect "without root and sudo ends with status 1" test "$rc" -eq 1
expect "without root and sudo installs nothing" not_called "."
expect "names the packages to install as root" grep -q "apt-get install libgtest-dev dovecot-core" "$work/err"
expect "says it in its own words" lacks "command not found" "$work/err"

# With sudo, a normal user installs through it.
run test 1000 sudo "libgtest-dev"
expect "installs through sudo" called "^sudo"
expect "installs through sudo" called "^apt-get install .*libgtest-dev"

exit $failed
