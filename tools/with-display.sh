#!/usr/bin/env bash
# Runs a command under a private virtual display with a light window manager,
# then takes both down again. Usage: with-display.sh COMMAND [ARGS...]
# VORLAN_SCREEN=WIDTHxHEIGHT sets the display's size (1280x1024 by default).
set -uo pipefail

# Xvfb takes the first free display number itself, under its lock, and
# writes it to the given descriptor once it accepts clients: two jobs
# started together never share a display.
number_file=$(mktemp)
wm_config=$(mktemp --suffix=.xml)
Xvfb -displayfd 3 -screen 0 "${VORLAN_SCREEN:-1280x1024}x24" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -f "$number_file" "$wm_config"
}
trap cleanup EXIT

START_SECONDS=10
display_number=
for _ in $(seq 1 $((START_SECONDS * 10))); do
  # A whole line, or nothing yet.
  read -r display_number <"$number_file" && break
  display_number=
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display_number" ]; then
  echo "with-display: the virtual display did not start" >&2
  exit 1
fi
export DISPLAY=":${display_number}"

# Openbox's own settings, less its Print Screen bindings: they grab the key
# for a screenshot tool of its own, so a program that does not grab the
# keyboard itself (the Windows program under wine) would never see it.
sed '/<keybind key="[A-Z]*-*Print">/,/<\/keybind>/d' /etc/xdg/openbox/rc.xml >"$wm_config"
openbox --config-file "$wm_config" >/dev/null 2>&1 &
wm_pid=$!
# The window manager is at work once it has put its check window on the
# root window (_NET_SUPPORTING_WM_CHECK).
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

"$@"
