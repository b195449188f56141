#!/usr/bin/env bash
# Takes the README's screenshots on virtual X displays, each with a private
# settings hive and line-state folder, so the user's own settings are never
# touched:
#   docs/main-window.png, docs/tray-popup.png   an XEmbed tray (trayer)
#   docs/settings-<page>.png                    the five pages of the settings sheet
#   docs/no-tray.png                            a desktop without a tray: the
#                                               window minimised to the taskbar
#   docs/tray-menu-statusnotifier.png           the tray menu as a StatusNotifier
#                                               host draws it (xfce4-panel)
# Installs what it needs (scripts/setup.sh shots). Usage: scripts/screenshots.sh [PROGRAM]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" shots
program=${1:-$root/build/src/quorline}
out=$root/docs
mkdir -p "$out"
work=$(mktemp -d /tmp/quorline-shots.XXXXXX)
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# A fresh virtual display nobody uses.
start_display() {
  local n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 800x500x24 -nolisten tcp >"$work/xvfb-$n.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
}

# A configured user on the simulated line, in folder $1: the first number is
# busy, the second rings on while the pictures are taken.
configure() {
  mkdir -p "$1/hive" "$1/ras" "$1/config" "$1/run"
  chmod 700 "$1/run"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\r\n"version"="3.01"\r\n"connection"="Demo ISP"\r\n"check email"=dword:00000001\r\n"KeepOnline"=dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\r\n"normal"="555-0100\\r\\n555-0142"\r\n' \
    >"$1/hive/hkcu.reg"
  printf '[Demo ISP]\nnumber = 555-0100\ncalls = no-answer\ncalls@555-0100 = busy\nanswer-after = 3\n' \
    >"$1/hive/simulated-line.conf"
}

# Starts the program on the settings in folder $1 (extra environment before it).
start_program() {
  local dir=$1
  shift
  env "$@" QUORLINE_RAS_DIR="$dir/ras" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" \
    "$program" --hive "$dir/hive/hkcu.reg" >"$dir/program.log" 2>&1 &
  pids+=($!)
}

main_window() { xdotool search --onlyvisible --name '^QuorLine' | head -1; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}'; }
shot() { import -window root "$1"; }
crop() { convert "$1" -crop "$2" +repage "$3"; }

# The settings sheet, opened from the tray menu ("C&onfiguration") over the
# tray icon at $1,$2: one picture of each page, the next tab chosen with the
# mouse wheel over the tabs; into folder $3.
settings_shots() {
  local cx=$1 cy=$2 dir=$3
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
  local where page first=1
  where=$(geometry "$sheet")
  for page in numbers configuration connection launch email; do
    if [ -z "$first" ]; then
      xdotool mousemove $((20 + 40)) $((40 + 14)) click 5
      sleep 0.7
    fi
    first=""
    shot "$dir/sheet.png"
    crop "$dir/sheet.png" "$where" "$out/settings-$page.png"
  done
  xdotool key --window "$sheet" Escape
}

# 1. An XEmbed tray on the top edge, at the right; no session bus, so the
#    toolkit uses it.
xembed_tray() {
  local dir=$work/xembed
  configure "$dir"
  start_display
  trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
    --transparent false --tint 0xd8d8d8 >"$dir/trayer.log" 2>&1 &
  pids+=($!)
  sleep 1
  start_program "$dir" -u DBUS_SESSION_BUS_ADDRESS
  # The icon is the embedded window inside trayer's panel.
  local icon=""
  for _ in $(seq 50); do
    icon=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {p = 1} p && /"QuorLine": \("quorline"/ {print $1; exit}')
    [ -n "$icon" ] && break
    sleep 0.1
  done
  if [ -z "$icon" ]; then
    echo "the tray icon did not appear in trayer" >&2
    cat "$dir/program.log" >&2
    exit 1
  fi
  local ix iy
  read -r ix iy < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
  local cx=$((ix + 11)) cy=$((iy + 12))
  # The window hides to the tray after 700 ms; a double-click brings it back.
  sleep 1.5
  xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1
  sleep 1
  # Start dialing so the status log has something to show.
  local main
  main=$(main_window)
  xdotool windowmove "$main" 20 40
  sleep 0.3
  xdotool key --window "$main" Return
  sleep 4.5
  shot "$dir/main.png"
  crop "$dir/main.png" "$(geometry "$main")" "$out/main-window.png"
  # The popup opens on the right button's release over the icon.
  xdotool mousemove "$cx" "$cy" click 3
  sleep 1
  shot "$dir/popup.png"
  crop "$dir/popup.png" 300x260+500+0 "$out/tray-popup.png"
  xdotool key Escape
  settings_shots "$cx" "$cy" "$dir"
  stop_all
}

# 2. No tray: a window manager and a taskbar only. The window minimises to
#    the taskbar where it would hide to the tray.
no_tray() {
  local dir=$work/no-tray
  configure "$dir"
  start_display
  openbox >"$dir/openbox.log" 2>&1 &
  pids+=($!)
  mkdir -p "$dir/tint2"
  printf 'panel_items = T\npanel_position = bottom center horizontal\npanel_size = 100%% 30\nbackground_color = #d8d8d8 100\ntaskbar_mode = single_desktop\ntask_text = 1\ntask_icon = 1\ntask_maximum_size = 200 30\nfont_shadow = 0\ntask_font_color = #000000 100\n' \
    >"$dir/tint2/tint2rc"
  tint2 -c "$dir/tint2/tint2rc" >"$dir/tint2.log" 2>&1 &
  pids+=($!)
  sleep 1
  start_program "$dir" -u DBUS_SESSION_BUS_ADDRESS
  sleep 2.5
  shot "$dir/desktop.png"
  convert "$dir/desktop.png" -crop 800x90+0+410 +repage "$out/no-tray.png"
  stop_all
}

# 3. A StatusNotifier host that draws the menu itself, on a session bus of
#    its own.
statusnotifier_host() {
  local dir=$work/statusnotifier
  configure "$dir"
  start_display
  DISPLAY=$DISPLAY dbus-run-session -- bash -c '
    set -eu
    dir=$1 program=$2 out=$3
    XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run xfce4-panel >"$dir/panel.log" 2>&1 &
    panel=$!
    for _ in $(seq 80); do
      dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q "boolean true" && break
      sleep 0.25
    done
    QUORLINE_RAS_DIR=$dir/ras XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run \
      "$program" --hive "$dir/hive/hkcu.reg" >"$dir/program.log" 2>&1 &
    quorline=$!
    sleep 3
    # The default top panel of an 800-pixel screen: the icon is the tray'"'"'s
    # first, left of the clock.
    xdotool mousemove 675 12 click 3
    sleep 1.5
    import -window root "$dir/menu.png"
    convert "$dir/menu.png" -crop 320x250+480+0 +repage "$out/tray-menu-statusnotifier.png"
    xdotool key Escape
    kill "$quorline" "$panel"
    wait "$quorline" || true
  ' statusnotifier "$dir" "$program" "$out" >"$dir/session.log" 2>&1 || {
    cat "$dir/session.log" "$dir/program.log" >&2
    exit 1
  }
  stop_all
}

xembed_tray
no_tray
statusnotifier_host
echo "wrote $out/main-window.png, tray-popup.png, settings-*.png, no-tray.png and tray-menu-statusnotifier.png"
