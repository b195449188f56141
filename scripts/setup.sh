#!/usr/bin/env bash
# Installs what building, running and testing QuorLine needs on Debian 12,
# skipping what is already there. Needs root (or sudo) only when something is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6svg6 libgtest-dev libgmock-dev libsodium-dev
          dovecot-core dovecot-pop3d libssl-dev openssl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # The packaged POP3 server must not run as a system service for our tests.
  $sudo systemctl disable --now dovecot >/dev/null 2>&1 || true
fi
