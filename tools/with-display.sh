#!/usr/bin/env bash
# Runs a command under a private virtual display with a light window manager,
# then takes both down again. Usage: with-display.sh COMMAND [ARGS...]
# VORLAN_SCREEN=WIDTHxHEIGHT sets the display's size (1280x1024 by default).
set -uo pipefail

display_number=77
while [ -e "/tmp/.X${display_number}-lock" ] || [ -e "/tmp/.X11-unix/X${display_number}" ]; do
  display_number=$((display_number + 1))
done
export DISPLAY=":${display_number}"

Xvfb "$DISPLAY" -screen 0 "${VORLAN_SCREEN:-1280x1024}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "with-display: the virtual display $DISPLAY did not start" >&2
  exit 1
fi

openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager owns the screen once it has claimed the WM_S0 selection.
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

"$@"
