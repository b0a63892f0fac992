#!/usr/bin/env bash
# The real program under what a window manager and a user do to its window:
# resizes (one far beyond the screen), focus lost to another window and regained, and close requests
# during the flight and while the loading bar is still up. The program must
# keep drawing through all of it and end cleanly on a close.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

# Pixels of the render window's content as the screen shows it.
pixels() { import -window "$wid" rgb:- 2>/dev/null | md5sum; }

# Passes once two looks at the window, some time apart, differ: the ship
# is flying, so a window that is still drawn changes.
still_drawing() {
  local first i
  first=$(pixels)
  for i in $(seq 1 100); do
    sleep 0.2
    [ "$(pixels)" != "$first" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "$1: the demo ended: $(tail -n 20 err.txt)"
  done
  fail "$1: the window is no longer drawn"
}

echo "== During the flight: resizes, focus lost and regained, then a close request"
e2e_workspace window-events
start_program
answer_dialog accept
wid=$(wait_for_window "OGRE Render Window" 120) || fail "no render window"
wait_flying
xdotool keydown w
still_drawing "flying"

for size in "640 480" "1024 700" "200 150" "800 600"; do
  xdotool windowsize --sync "$wid" $size
  still_drawing "after a resize to $size"
  shown=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')
  [ "$shown" = "${size/ /x}" ] || fail "the window is $shown after a resize to $size"
done

# Far beyond the screen: the window is taken back within it, and the log
# says so.
screen=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
xdotool windowsize "$wid" 16000 16000
for i in $(seq 1 50); do
  shown=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')
  [ "${shown%x*}" -le "${screen%x*}" ] && [ "${shown#*x}" -le "${screen#*x}" ] && break
  sleep 0.2
done
[ "${shown%x*}" -le "${screen%x*}" ] && [ "${shown#*x}" -le "${screen#*x}" ] ||
  fail "the window is $shown after a resize to 16000 x 16000, beyond the $screen screen"
grep -q "The render window is kept within ${screen/x/ x }" Ogre.log || fail "the log does not say that the window is kept within the screen"
still_drawing "after a resize beyond the screen"
xdotool windowsize --sync "$wid" 800 600

xmessage -name focus-thief "Another program" & thief_pid=$!
thief=$(wait_for_window "focus-thief" 20) || fail "no second window to take the focus"
xdotool windowactivate --sync "$thief"
[ "$(xdotool getactivewindow)" = "$thief" ] || fail "the other window did not get the focus"
still_drawing "without the focus"
xdotool windowactivate --sync "$wid"
[ "$(xdotool getactivewindow)" = "$wid" ] || fail "the render window did not get the focus back"
still_drawing "with the focus back"
kill "$thief_pid"; wait "$thief_pid" 2>/dev/null

xdotool keyup w
wmctrl -i -c "$wid"
expect_clean_exit "the close request"

echo "== A close request while the loading bar is up ends the program cleanly"
e2e_workspace window-events
# Many small scripts make the loading bar redraw many times, so that the
# loading lasts well past the moment the close request is sent.
mkdir padding
for i in $(seq 1 400); do echo "// nothing but a step of the loading bar" >"padding/padding_$i.material"; done
{ cat "$VORLAN_RUN_DIR/resources.cfg"; printf '[General]\nFileSystem=padding\n'; } | replace resources.cfg
start_program
answer_dialog accept
wid=$(wait_for_window "OGRE Render Window" 120) || fail "no render window"
wait_managed "$wid"
wmctrl -i -c "$wid"
is_flying && fail "the loading ended before the close request was sent"
expect_clean_exit "the close request" 120
grep -q "padding_400.material" Ogre.log || fail "the loading did not go on to its end"

echo "all window-event cases passed"
