#!/usr/bin/env bash
# The settings sheet's two times on a desktop: a virtual display with a real
# window manager (Xvfb and openbox) and the xcb platform, driven with X input
# (xdotool). Times, as the user sees them: from the Configuration command
# (the Return on the menu item) to the sheet mapped, and from OK, with all
# five pages visited (the mouse wheel over the tabs), to the sheet gone.
# Medians with min and max over the openings; compare with the offscreen
# figures of bench/config_sheet.sh. Installs what it needs (setup.sh test).
# Usage: bench/config_sheet_desktop.sh [OPENINGS] [PROGRAM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test >/dev/null
openings=${1:-10}
program=${2:-$root/build/src/quorline}
work=$(mktemp -d /tmp/quorline-sheet-bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display")
HOME=$work openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#' && break; sleep 0.05; done

mkdir -p "$work/run" && chmod 700 "$work/run"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\r\n"version"="3.01"\r\n"connection"="Demo ISP"\r\n"MinimizeStart"=dword:00000000\r\n"AutoStartDial"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\r\n"normal"="555-0100"\r\n' >"$work/hkcu.reg"
printf '[Demo ISP]\nnumber = 555-0100\ncalls = no-answer\n' >"$work/simulated-line.conf"
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" QUORLINE_RAS_DIR="$work/ras" XDG_CONFIG_HOME="$work/config" \
  "$program" --hive "$work/hkcu.reg" >"$work/program.log" 2>&1 &
pids+=($!)
main=""
for _ in $(seq 200); do
  main=$(xdotool search --onlyvisible --name '^QuorLine' 2>/dev/null | head -1) && [ -n "$main" ] && break
  sleep 0.05
done
[ -n "$main" ] || { echo "the main window did not come up" >&2; exit 1; }

now() { date +%s.%N; }
sheet_window() { xdotool search --onlyvisible --name '^QuorLine Settings$' 2>/dev/null | head -1; }
shown=() gone=()
for _ in $(seq "$openings"); do
  xdotool windowactivate --sync "$main"
  xdotool key alt+s
  sleep 0.3
  start=$(now)
  xdotool key Up Return
  sheet=""
  until sheet=$(sheet_window) && [ -n "$sheet" ]; do :; done
  shown+=("$(awk -v a="$(now)" -v b="$start" 'BEGIN {print a - b}')")
  eval "$(xdotool getwindowgeometry --shell "$sheet")"
  xdotool mousemove --sync $((X + 30)) $((Y + 12))
  for _ in 1 2 3 4; do xdotool click 5; sleep 0.1; done
  xdotool windowactivate --sync "$sheet"
  start=$(now)
  xdotool key Return
  while [ -n "$(sheet_window)" ]; do :; done
  gone+=("$(awk -v a="$(now)" -v b="$start" 'BEGIN {print a - b}')")
done

report() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v label="$label" '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s: median %.4f s (min %.4f, max %.4f) over %d openings\n", label, m, v[1], v[NR], NR }'
}
report "desktop: command to sheet mapped" "${shown[@]}"
report "desktop: OK with five pages visited to sheet gone" "${gone[@]}"
