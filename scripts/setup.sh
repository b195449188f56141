#!/usr/bin/env bash
# Installs the Debian 12 packages QuorLine needs for one purpose, skipping
# what is already there:
#   run   building and running the program (./run.sh)
#   test  also building and running its tests (./test.sh; the default)
#   ci    also what the CI checks use (.ci/run)
#   shots what scripts/screenshots.sh needs: virtual displays, trays, a
#         window manager with a taskbar, xdotool, ImageMagick
#   bench also what the scripts in bench/ run beside the program: the other
#         mail clients of bench/pop3_compare.sh, Python and its X library,
#         time(1) and valgrind
# Needs root (or sudo) only when something is missing. It starts, stops or
# reconfigures no service that was there before it ran.
set -euo pipefail
purpose=${1:-test}

# One list per purpose; the case below says which lists each purpose adds to
# its own (every one builds the program, so every one has the run list).
run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6svg6 libsodium-dev libssl-dev libxcb1-dev)
# A virtual display with a window manager, X input and the X tools that read
# what the window manager does, and an X tray (trayer) that takes a strip of
# the work area: the desktop suite and the screenshots.
desktop_packages=(xvfb openbox xdotool x11-utils trayer)
test_packages=(libgtest-dev libgmock-dev dovecot-core dovecot-pop3d fonts-dejavu-core openssl ppp)
test_packages+=(dbus-daemon)  # the desktop notification tests start a session bus of their own
test_packages+=("${desktop_packages[@]}")
test_packages+=(adwaita-qt6)  # StyleFit measures the dialogs in its styles too
# tests/app/DesktopSessionTest.cpp: a Wayland compositor and the toolkit's
# plugin for it, and the bus launcher whose daemon must not be left behind.
test_packages+=(weston qt6-wayland dbus-x11)
# tests/pppd: the real pppd in a user-mode kernel, with its fake modem and the tools it uses
test_packages+=(user-mode-linux kmod socat python3 iproute2 procps)
ci_packages=(desktop-file-utils appstream dpkg-dev file lintian systemd)
ci_packages+=(clang libclang-rt-14-dev)  # fuzz/ci.sh: libFuzzer's compiler and runtime
bench_packages=(mpop fetchmail python3 time valgrind)
bench_packages+=(python3-xlib)  # bench/config_sheet_desktop.py: X input and the frames it watches
shots_packages=("${desktop_packages[@]}" imagemagick tint2 xfce4-panel dbus dbus-x11)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  ci) packages=("${run_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
  shots) packages=("${run_packages[@]}" "${shots_packages[@]}") ;;
  bench) packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test|ci|shots|bench]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# dovecot-pop3d adds POP3 to the protocols of the Dovecot installed with it.
# A Dovecot that was there before is the user's server: whether it should
# serve POP3 too is theirs to decide.
if [[ " ${missing[*]} " == *" dovecot-pop3d "* && " ${missing[*]} " != *" dovecot-core "* ]]; then
  echo "The tests need dovecot-pop3d, which would also make the Dovecot server installed here serve POP3." >&2
  echo "If that is what you want, install it as root, then run this again:" >&2
  echo "  apt-get install dovecot-pop3d" >&2
  exit 1
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The tests start a POP3 server of their own on a port of their own. A
# Dovecot that this run installed would come up as a system service, which
# nobody asked for: it is stopped and disabled again. One that was installed
# before is the user's and is left as it is.
for p in "${missing[@]}"; do
  if [ "$p" = dovecot-core ]; then
    "${sudo[@]}" systemctl disable --now dovecot >/dev/null 2>&1 || true
  fi
done
