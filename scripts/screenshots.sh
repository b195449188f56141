#!/usr/bin/env bash
# Takes the README's screenshots (docs/main-window.png, docs/tray-popup.png)
# on a virtual X display with a tray host, with a private settings hive and
# line-state folder, so the user's own settings are never touched.
# Needs: xvfb, trayer, xdotool, x11-apps (xwd), x11-utils (xwininfo),
# netpbm, libqt6svg6 (the icon). Usage: scripts/screenshots.sh [PROGRAM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/src/quorline}
out=$root/docs
work=$(mktemp -d /tmp/quorline-shots.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
n=90
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 800x500x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# The tray host: an XEmbed tray on the top edge, at the right.
trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
  --transparent false --tint 0xd8d8d8 >"$work/trayer.log" 2>&1 &
pids+=($!)
sleep 1

# A configured user on the simulated line: the first number is busy, the
# second rings on while the pictures are taken.
mkdir -p "$work/hive" "$work/ras" "$work/config" "$work/run"
chmod 700 "$work/run"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\r\n"version"="3.01"\r\n"connection"="Demo ISP"\r\n"check email"=dword:00000001\r\n"KeepOnline"=dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\r\n"normal"="555-0100\\r\\n555-0142"\r\n' \
  >"$work/hive/hkcu.reg"
printf '[Demo ISP]\nnumber = 555-0100\ncalls = no-answer\ncalls@555-0100 = busy\nanswer-after = 3\n' >"$work/hive/simulated-line.conf"

# No session bus: Qt then uses the XEmbed tray.
env -u DBUS_SESSION_BUS_ADDRESS QUORLINE_RAS_DIR="$work/ras" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work/run" "$program" --hive "$work/hive/hkcu.reg" >"$work/program.log" 2>&1 &
pids+=($!)

# The icon is the embedded window inside trayer's panel.
icon=""
for _ in $(seq 50); do
  icon=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {p = 1} p && /"QuorLine": \("quorline"/ {print $1; exit}')
  [ -n "$icon" ] && break
  sleep 0.1
done
if [ -z "$icon" ]; then
  echo "the tray icon did not appear in trayer" >&2
  cat "$work/program.log" >&2
  exit 1
fi
read -r ix iy < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
cx=$((ix + 11))
cy=$((iy + 12))

shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"; }

# The window hides to the tray after 700 ms; a double-click brings it back.
sleep 1.5
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1
sleep 1
# Start dialing so the status log has something to show.
main=$(xdotool search --onlyvisible --name '^QuorLine' | head -1)
xdotool windowmove "$main" 20 40
sleep 0.3
xdotool key --window "$main" Return
sleep 4.5
mkdir -p "$out"
shot "$work/main.png"
read -r wx wy ww wh < <(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
pngtopnm "$work/main.png" | pnmcut -left "$wx" -top "$wy" -width "$ww" -height "$wh" | pnmtopng >"$out/main-window.png"

# The popup opens on the right button's release over the icon.
xdotool mousemove "$cx" "$cy" click 3
sleep 1
shot "$work/popup.png"
pngtopnm "$work/popup.png" | pnmcut -left 500 -top 0 -width 300 -height 260 | pnmtopng >"$out/tray-popup.png"
xdotool key Escape
echo "wrote $out/main-window.png and $out/tray-popup.png"

# The settings sheet, opened from the tray menu ("C&onfiguration"): one
# picture of each page, the next tab chosen with the mouse wheel over the tabs.
settings_shots() {
  sleep 0.5
  xdotool mousemove "$cx" "$cy" click 3
  sleep 1
  xdotool key o
  local sheet=""
  for _ in $(seq 30); do
    sheet=$(xdotool search --onlyvisible --name '^QuorLine Settings$' | head -1) && [ -n "$sheet" ] && break
    sleep 0.1
  done
  if [ -z "$sheet" ]; then
    echo "the settings sheet did not open" >&2
    return 1
  fi
  xdotool windowmove "$sheet" 20 40
  sleep 0.7
  local sx sy sw sh page first=1
  read -r sx sy sw sh < <(xwininfo -id "$sheet" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
  for page in numbers configuration connection launch email; do
    if [ -z "$first" ]; then
      xdotool mousemove $((sx + 40)) $((sy + 14)) click 5
      sleep 0.7
    fi
    first=""
    shot "$work/sheet.png"
    pngtopnm "$work/sheet.png" | pnmcut -left "$sx" -top "$sy" -width "$sw" -height "$sh" | pnmtopng >"$out/settings-$page.png"
  done
  xdotool key --window "$sheet" Escape
  echo "wrote $out/settings-{numbers,configuration,connection,launch,email}.png"
}
settings_shots
