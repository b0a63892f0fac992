#!/usr/bin/env bash
# The Windows program under wine flies as on Linux: the dialog shows with
# the saved choices, Enter opens the render window, the loading bar fills,
# the flight renders and answers the W key, the jet is heard (through
# OpenAL Soft's wave writer), Escape and a window-manager close end it
# with status 0; a screenshot that cannot be saved is one line and the
# flight goes on; given a flight file, it replays it. Pictures of each run
# stay in the work folder for a look.
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$VORLAN_JET_SOUND_HELPERS"
source "$(dirname "$0")/wine.sh"

shots="$VORLAN_TEST_WORK_DIR/pictures"
rm -rf "$shots"; mkdir -p "$shots"

# Starts the demo in a fresh workspace (after running the command given,
# if any, there), accepts the dialog and waits until it flies; sets window
# to the render window.
fly() {
  e2e_workspace "flight"
  "${@:-true}"
  saved=$(cat ogre.cfg)
  start_windows_demo
  answer_windows_dialog accept
  window=$(wait_for_window "OGRE Render Window" 120) || fail "no render window: $(tail -n 20 err.txt)"
  # Pictures while it loads, for a look at the loading bar.
  for i in $(seq 1 20); do
    is_flying && break
    shoot "$window" "$shots/loading_$i.png"
    sleep 0.3
  done
  wait_flying
  # OK saves the dialog's choices: each saved one again, so they were shown
  # (the driver adds the options the saved file leaves to it).
  missing=$(grep -vxFf <(tr -d '\r' <ogre.cfg) <<<"$saved")
  [ -z "$missing" ] || fail "the dialog did not show the saved choices: $missing"
  wait_managed "$window"
  xdotool windowactivate --sync "$window"
}

# Waits until two pictures a second apart agree: the chase camera has
# eased in and nothing moves without input. The last one is still.png.
wait_still() {
  local i
  shoot "$window" still.png
  for i in $(seq 1 90); do
    sleep 1
    mv still.png before.png
    shoot "$window" still.png
    [ "$(pixels_apart before.png still.png)" = 0 ] && return 0
  done
  fail "the view never came to rest"
}

echo "== OK, the loading bar, the flight, W, Escape"
fly
wait_still
cp still.png "$shots/flight.png"
xdotool keydown w
moved=
for i in $(seq 1 60); do
  sleep 0.5
  shoot "$window" moving.png
  # A small change would be the jet alone; the ground sliding by changes
  # much of the picture.
  [ "$(pixels_apart still.png moving.png)" -gt 50000 ] && { moved=1; break; }
done
xdotool keyup w
cp moving.png "$shots/flight_w.png"
[ -n "$moved" ] || fail "holding W did not move the view"
press_until_gone "$window" Escape
expect_clean_exit "Escape" $WINE_EXIT_LIMIT

echo "== the jet's sound, recorded by OpenAL Soft's wave writer: W raises it, its release lowers it, M mutes it"
recorded() { record_jet_sound; export ALSOFT_CONF=alsoft.conf; }
fly recorded
unset ALSOFT_CONF
grep -q 'Sound: the jet plays' Ogre.log || fail "no sound device: $(grep Sound: Ogre.log)"
# The moments are marked by how far the recording has grown: wine takes its
# own time to close the device after Escape.
grown() { stat -c %s jet-recording.wav; }
sleep 1.5
w_down=$(grown); xdotool keydown w; sleep 2
w_up=$(grown); xdotool keyup w; sleep 2
muted=$(grown); xdotool key m; sleep 1.5
escaped=$(grown)
press_until_gone "$window" Escape
expect_clean_exit "Escape" $WINE_EXIT_LIMIT
/usr/bin/python3 "$jet_sound_levels" --at-sizes jet-recording.wav \
  "idle:$w_down:-1.2:-0.2" "held:$w_up:-1.2:-0.2" "released:$muted:-1.0:-0.2" \
  "muted:$escaped:-1.0:-0.3" >levels.txt || fail "no recording"
check_jet_levels

echo "== a window-manager close"
fly
wmctrl -i -c "$window"
expect_clean_exit "a window-manager close" $WINE_EXIT_LIMIT

echo "== Print Screen where the run directory cannot be written: one line, and the flight goes on"
# Made unwritable once the program flies (it has saved ogre.cfg and opened
# Ogre.log by then). Permissions do not hold root back, and CI runs wine
# as root; an immutable folder does. (A read-only mount made through
# unshare leaves wine unable to start.)
unwritable() {
  if [ "$(id -u)" -ne 0 ]; then chmod a-w .
  else chattr +i . || fail "cannot make the run directory unwritable for root: chattr +i is not permitted"; fi
}
writable() { chattr -i . 2>/dev/null; chmod u+w .; }
NOT_SAVED="Screenshot not saved"
fly
unwritable
xdotool key Print; sleep 1.5
alive=$(kill -0 "$pid" 2>/dev/null && echo yes)
boxed=$(window_shown "$ERROR_CAPTION" && echo yes)
left=$(ls screenshot_* 2>/dev/null)
writable
[ -n "$alive" ] || fail "the flight ended at Print Screen: $(tail -n 20 err.txt)"
[ -z "$boxed" ] || fail "an error box for a screenshot"
[ -z "$left" ] || fail "a screenshot file was left: $left"
[ "$(grep -caF "$NOT_SAVED" err.txt)" -eq 1 ] || fail "not one line on standard error: $(grep -aF "$NOT_SAVED" err.txt)"
grep -qaF "$NOT_SAVED" Ogre.log || fail "the failure is not in Ogre.log"
press_until_gone "$window" Escape
expect_clean_exit "Escape after the screenshot" $WINE_EXIT_LIMIT

echo "== a flight file given (as when dropped on the program): the benchmark's flight replays"
e2e_workspace "replay"
cp "$(dirname "$0")/../../bench/flight/benchmark.flight" .
start_program wine ./VorlanDemo.exe benchmark.flight
answer_windows_dialog accept
window=$(wait_for_window "OGRE Render Window" 120) || fail "no render window: $(tail -n 20 err.txt)"
wait_flying
grep -q "Flight tape: replaying 3600 frames" Ogre.log || fail "no replay: $(grep -a 'Flight tape\|Warning' Ogre.log)"
grep -q "recorded over another terrain" Ogre.log && fail "the benchmark's flight is over another terrain"
wait_managed "$window"
shoot "$window" "$shots/replay.png"
press_until_gone "$window" Escape
expect_clean_exit "Escape during the replay" $WINE_EXIT_LIMIT
echo "the Windows program flies under wine"
