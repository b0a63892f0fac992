#!/usr/bin/env bash
# The flight demo under real X input sent with xdotool: flying forward,
# turning with the mouse, riding over the terrain, and the two ways out.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/jet-sound.sh"
probe="$1"
here="$(cd "$(dirname "$0")" && pwd)"

# The probe's log has one line per frame:
#   frame <n> ship <x> <y> <z> nose <x> <y> <z> ground <y|none> jet <0|1>
#         tape <idle|rec|replay> exact <the ship's position and orientation, to the bit>
frames() { grep -c '^frame' flight.log; }
# The last frame's line up to its jet, the fields the checks below read.
last_frame() { grep '^frame' flight.log | tail -n 1 | cut -d' ' -f1-14; }

# Waits until the demo has drawn $1 more frames.
wait_frames() {
  local target=$(( $(frames) + $1 )) i
  for i in $(seq 1 600); do
    [ "$(frames)" -ge "$target" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the demo ended early: $(cat err.txt)"
    sleep 0.1
  done
  fail "the demo stopped drawing frames"
}

# Waits up to 10 seconds for a line of Ogre.log that matches $1.
wait_for_log() {
  local i
  for i in $(seq 1 100); do
    grep -q "$1" Ogre.log && return 0
    sleep 0.1
  done
  return 1
}

# Starts the probe in a fresh workspace (or, given a flight file as $2,
# in the current one, replaying it) and waits until it flies.
start_probe() {
  [ -n "${2:-}" ] || e2e_workspace "$1"
  "$probe" ${2:+"$2"} >flight.log 2>err.txt & pid=$!
  wid=$(wait_for_window "OGRE Render Window" 60) || fail "no render window"
  wait_frames 5
}

# Ends the probe with Escape; its exit status must be 0.
stop_probe() {
  xdotool key Escape
  expect_exit 0 "Escape" 30
}

# Prints the ship's horizontal move from frame line $1 to $2, and how well
# it lines up with the nose of $1 (cosine of the angle between them).
horizontal_move() {
  echo "$1 $2" | awk '{
    dx = $18 - $4; dz = $20 - $6; d = sqrt(dx * dx + dz * dz)
    n = sqrt($8 * $8 + $10 * $10)
    printf "%.3f %.4f\n", d, (d > 0 ? (dx * $8 + dz * $10) / (d * n) : 0) }'
}

echo "== Holding W flies the ship forward along its nose, with the jet on; the log says once what the sound does"
start_probe flight-forward
before=$(last_frame)
xdotool keydown w
wait_frames 15
import -window "$wid" flying.png
xdotool keyup w
wait_frames 3
after=$(last_frame)
read -r distance alignment <<<"$(horizontal_move "$before" "$after")"
awk -v d="$distance" 'BEGIN { exit !(d > 20) }' || fail "the ship moved only $distance units"
awk -v a="$alignment" 'BEGIN { exit !(a > 0.999) }' || fail "the move is off the nose (cosine $alignment)"
# Whether a device plays or not, the log says so once.
wait_for_log 'Sound:' || fail "nothing in the log about the sound"
[ "$(grep -c 'Sound:' Ogre.log)" -eq 1 ] || fail "more than one line about the sound: $(grep Sound: Ogre.log)"
grep '^frame' flight.log | awk '$14 == 1' | grep -q . || fail "the jet never showed"
[ "$(last_frame | awk '{ print $14 }')" = "0" ] || fail "the jet still shows after the release"
stop_probe

# Mean brightness, 0 to 1, of a region WxH+X+Y of screenshot $1.
brightness() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
darker() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b - 0.1) }'; }
HUD_REGION=132x82+8+8          # the readouts' panel, top left
STATS_REGION=380x138+8+454     # the statistics' panel, bottom left at 800 x 600
TOGGLE_COOLDOWN_SECONDS=1.2    # a little over the second F holds the framework's keys

echo "== The heads-up display shows from the first frame; H hides it, F shows the statistics, Print Screen saves"
start_probe flight-hud
import -window "$wid" hud-on.png
xdotool key h
wait_frames 3
import -window "$wid" hud-off.png
darker "$(brightness hud-on.png $HUD_REGION)" "$(brightness hud-off.png $HUD_REGION)" \
  || fail "no dark readout panel with the display on (see hud-on.png, hud-off.png)"
xdotool key h
wait_frames 3
import -window "$wid" hud-again.png
darker "$(brightness hud-again.png $HUD_REGION)" "$(brightness hud-off.png $HUD_REGION)" || fail "a second H did not show it again"
xdotool key f
wait_frames 3
import -window "$wid" stats-on.png
darker "$(brightness stats-on.png $STATS_REGION)" "$(brightness hud-again.png $STATS_REGION)" || fail "F showed no statistics"
darker "$(brightness stats-on.png $HUD_REGION)" "$(brightness hud-off.png $HUD_REGION)" || fail "the statistics hid the display"
# F holds the framework's keys for a second (its toggle's cooldown): a
# Print Screen sent sooner is ignored, as it would be for a user.
sleep "$TOGGLE_COOLDOWN_SECONDS"
xdotool key Print
wait_frames 3
[ -s screenshot_1.png ] || fail "Print Screen saved no screenshot_1.png"
stop_probe

echo "== The jet's sound, recorded by OpenAL Soft's wave writer: W raises it, its release lowers it, M mutes it"
e2e_workspace flight-sound
record_jet_sound
ALSOFT_CONF=alsoft.conf "$probe" >flight.log 2>err.txt & pid=$!
wid=$(wait_for_window "OGRE Render Window" 60) || fail "no render window"
wait_frames 5
# The device opens beside the first frames; the jet plays once it has.
wait_for_log 'Sound: the jet plays' || fail "no sound device: $(grep Sound: Ogre.log)"
now() { date +%s.%N; }
sleep 1.5
w_down=$(now); xdotool keydown w; sleep 2
w_up=$(now); xdotool keyup w; sleep 2
muted=$(now); xdotool key m; sleep 1.5
escaped=$(now); stop_probe
# Stretches of the recording, in seconds before its end (the program's end).
before_end() { awk -v t="$1" -v e="$escaped" -v d="$2" 'BEGIN { printf "%.2f", e - t + d }'; }
/usr/bin/python3 "$jet_sound_levels" jet-recording.wav \
  "idle:$(before_end "$w_down" 1.2):$(before_end "$w_down" 0.2)" \
  "held:$(before_end "$w_up" 1.2):$(before_end "$w_up" 0.2)" \
  "released:$(before_end "$muted" 1.0):$(before_end "$muted" 0.2)" \
  "muted:$(before_end "$escaped" 1.0):$(before_end "$escaped" 0.3)" >levels.txt || fail "no recording"
check_jet_levels

echo "== A mouse move to the right turns the ship to its right"
start_probe flight-turn
xdotool mousemove_relative -- 100 0
wait_frames 3
nose_x=$(last_frame | awk '{ print $8 }')
awk -v x="$nose_x" 'BEGIN { exit !(x < -0.2) }' || fail "the nose points to x $nose_x after a move to the right"
before=$(last_frame)
xdotool keydown w
wait_frames 10
xdotool keyup w
wait_frames 2
read -r distance alignment <<<"$(horizontal_move "$before" "$(last_frame)")"
awk -v a="$alignment" 'BEGIN { exit !(a > 0.999) }' || fail "the turned ship did not fly along its nose"
stop_probe

echo "== Flying down into the hills, the ship never ends a frame under 10 units above the ground"
start_probe flight-hills
# The ground is flat ahead of the start; the hills rise to the sides.
for turn in 1 2 3 4 5 6; do
  xdotool mousemove_relative -- 100 0
  wait_frames 2
done
nose_x=$(last_frame | awk '{ print $8 }')
awk -v x="$nose_x" 'BEGIN { exit !(x < -0.9) }' || fail "the ship did not turn towards the hills (nose x $nose_x)"
xdotool keydown w keydown e
sleep 5
wait_frames 20
xdotool keyup e keyup w
wait_frames 2
grep '^frame' flight.log | awk '
  $12 == "none" { print "no ground under frame " $2; bad = 1; next }
  $5 < $12 + 10 - 0.01 { print "frame " $2 " at " $5 " over ground at " $12; bad = 1 }
  $5 < $12 + 10 + 0.01 { riding++; if (first == "") first = $12; if ($12 - first > rise) rise = $12 - first }
  END {
    if (riding < 10) { print "the ship rode the ground in only " riding " frames"; bad = 1 }
    if (rise < 5) { print "the ground under the riding ship rose by only " rise; bad = 1 }
    exit bad }' || fail "the terrain did not hold the ship"
stop_probe

echo "== A window-manager close ends the demo with status 0"
start_probe flight-close
wmctrl -c "OGRE Render Window"
expect_exit 0 "the close" 30

echo "== A flight recorded with R under real input replays to the bit, frame by frame"
start_probe flight-replay
xdotool key r
xdotool keydown w; sleep 0.7
xdotool mousemove_relative -- 80 -30; sleep 0.3
xdotool keydown q; sleep 0.5; xdotool keyup q
xdotool mousemove_relative -- -50 10; sleep 0.3
xdotool keyup w; sleep 0.3
xdotool key r
wait_for_log "Flight tape: flight_1.flight holds" || fail "no flight written"
stop_probe
exact() { grep " tape $1 " flight.log | sed -e 's/.* exact //' -e 's/ step [0-9]*$//'; }
exact rec >recorded.txt
[ "$(wc -l <recorded.txt)" -ge 30 ] || fail "only $(wc -l <recorded.txt) frames recorded"
[ "$(sort -u recorded.txt | wc -l)" -ge 10 ] || fail "the ship hardly moved while recording"
start_probe flight-replay flight_1.flight
wait_for_log "the replay has ended" || wait_for_log "the replay has ended" || fail "the replay did not end"
stop_probe
# The wall clock decides how many steps a frame takes: each frame's ship is
# where the recording had it after the same step.
grep " tape replay " flight.log | sed 's/.* exact \(.*\) step \([0-9]*\)$/\2 \1/' | grep -v '^0 ' >replayed.txt
[ -s replayed.txt ] || fail "no step replayed"
awk 'NR == FNR { recorded[NR] = $0; next }
     { step = $1; $1 = ""; sub(/^ /, ""); if (recorded[step] != $0) { print "step " step ": " $0; wrong = 1 } }
     END { exit wrong }' recorded.txt replayed.txt >&2 || fail "the replay flew otherwise"
[ "$(tail -n 1 replayed.txt | cut -d' ' -f1)" = "$(wc -l <recorded.txt)" ] || fail "the replay did not fly every step"

echo "== The real program: Accept in the dialog, fly, Escape ends it with status 0"
e2e_workspace flight-escape
start_program
answer_dialog accept
wait_for_window "OGRE Render Window" 60 >/dev/null || fail "no render window"
wait_flying 60
sleep 2
xdotool key w
xdotool key Escape
expect_exit 0 "Escape" 30

echo "all flight end-to-end cases passed"
