#!/usr/bin/env bash
# A frame that never ends: the program is ended by its watchdog once a
# frame has taken longer than its bound (30 s), with one line naming the
# last file read on standard error and in Ogre.log, status 1 and no
# signal. What waits for the user outside the render loop is no hung
# frame: the dialog before the flight and the error box after it may stay
# open for longer than the bound. A flight being recorded is written
# before the program ends.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

BOUND=30          # seconds a frame may take
MARGIN=60         # seconds beyond it for the watchdog's look and the exit
HUNG_LINE="A frame has taken more than $BOUND s: the program ends"

# GLSL statements that take minutes a pixel. A software renderer may end
# any one loop after 65535 steps, so the work is in the steps: every step
# of each of several loops does a long run of arithmetic on `c`.
slow_loops() {
  local steps="" loops="" i
  for i in $(seq 64); do steps+="c = fract(c * 1.0001 + 0.1); "; done
  for i in $(seq 8); do loops+="for (int i = 0; i < 65535; ++i) { $steps} "; done
  printf '%s' "$loops"
}

# The sky's shader compiles, but a frame of it needs minutes.
slow_sky() {
  edit media/general/sky.frag "s/gl_FragColor = textureCube(faces, direction);/vec4 c = textureCube(faces, direction); $(slow_loops) gl_FragColor = c;/"
  grep -q 65535 media/general/sky.frag || fail "the sky's shader was not slowed down"
}

# The jet's particles drawn by such a program: the jet shows only while
# W is held, long after the start.
slow_jet() {
  printf '#version 120\nattribute vec4 vertex;\nuniform mat4 worldViewProj;\nvoid main() { gl_Position = worldViewProj * vertex; }\n' \
    >media/ship/slow_jet.vert
  printf '#version 120\nvoid main() { vec4 c = vec4(0.5); %s gl_FragColor = c; }\n' "$(slow_loops)" >media/ship/slow_jet.frag
  own media/ship/vorlan.material
  { printf 'vertex_program SlowJet/Vertex glsl\n{\n    source slow_jet.vert\n'
    printf '    default_params { param_named_auto worldViewProj worldviewproj_matrix }\n}\n'
    printf 'fragment_program SlowJet/Fragment glsl\n{\n    source slow_jet.frag\n}\n'
    sed 's/diffuse     vertexcolour/diffuse vertexcolour\n vertex_program_ref SlowJet\/Vertex {}\n fragment_program_ref SlowJet\/Fragment {}/' \
      "$VORLAN_RUN_DIR/media/ship/vorlan.material"
  } >media/ship/vorlan.material
  grep -q "fragment_program_ref SlowJet" media/ship/vorlan.material || fail "the jet's material was not changed"
}

limit_memory

echo "== A sky shader that needs minutes a frame: ended after the bound, status 1, one line"
e2e_workspace "hung-frame"
slow_sky
start_program
answer_dialog accept
accepted_at=$SECONDS
# The sky is first drawn behind the loading bar, long before the flight.
expect_exit 1 "a hung frame" $((BOUND + MARGIN))
took=$((SECONDS - accepted_at))
[ "$took" -ge "$BOUND" ] || fail "ended after $took s, before the bound of $BOUND s: $(tail -n 5 err.txt)"
[ "$(grep -c "$HUNG_LINE" err.txt)" -eq 1 ] || fail "not one line on standard error: $(tail -n 5 err.txt)"
[ "$(grep -c "$HUNG_LINE" Ogre.log)" -eq 1 ] || fail "not one line in Ogre.log: $(tail -n 5 Ogre.log)"
grep -q "$HUNG_LINE.*The last file read was media/" err.txt || fail "the last file read is not named: $(grep "$HUNG_LINE" err.txt)"
grep -qaF "$ERROR_CAPTION" err.txt && fail "an error box for a hung frame, which cannot be drawn"
no_sanitizer_report err.txt
cd "$VORLAN_TEST_WORK_DIR" && rm -rf "hung-frame-$$"

echo "== A frame that hangs while a flight is recorded: the flight is written before the end"
e2e_workspace "hung-frame"
slow_jet
start_program
answer_dialog accept
wait_flying 180
xdotool key r
for i in $(seq 1 50); do grep -qF "Flight tape: recording" Ogre.log && break; sleep 0.2; done
grep -qF "Flight tape: recording" Ogre.log || fail "R did not start a recording: $(tail -n 3 Ogre.log)"
sleep 1
xdotool keydown w
expect_exit 1 "a hung frame while recording" $((BOUND + MARGIN))
xdotool keyup w
[ "$(grep -c "$HUNG_LINE" err.txt)" -eq 1 ] || fail "not one line on standard error: $(tail -n 5 err.txt)"
grep -q "^end [1-9]" flight_1.flight || fail "the recording was lost: $(ls; tail -n 3 Ogre.log)"
grep -q "^key+ 17" flight_1.flight || fail "W's press is not in flight_1.flight"
cd "$VORLAN_TEST_WORK_DIR" && rm -rf "hung-frame-$$"

echo "== The dialog left open for longer than the bound: a long start, no hung frame"
e2e_workspace "hung-frame"
start_program
dialog=$(wait_for_window "Rendering Settings" 120) || fail "no configuration dialog"
sleep $((BOUND + 10))
press_keys "$dialog" Return
wait_flying 180
sleep 2
xdotool key Escape
expect_clean_exit "Escape"
grep -q "$HUNG_LINE" err.txt Ogre.log && fail "the start was taken for a hung frame"
cd "$VORLAN_TEST_WORK_DIR" && rm -rf "hung-frame-$$"

echo "== An error box raised in flight left open for longer than the bound: it waits for the user"
e2e_workspace "hung-frame"
garbage media/general/DejaVuSans.ttf
start_program
answer_dialog accept
box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "no error box: $(cat err.txt)"; }
grep -q "Initializing OIS" Ogre.log || fail "the error came before the input devices were open"
sleep $((BOUND + 10))
kill -0 "$pid" 2>/dev/null || fail "the program ended while its error box was open: $(tail -n 5 err.txt)"
wait_managed "$box"
xdotool windowfocus --sync "$box" key Return
expect_exit 1 "the error box" 20
grep -q "$HUNG_LINE" err.txt Ogre.log && fail "the open box was taken for a hung frame"
cd "$VORLAN_TEST_WORK_DIR" && rm -rf "hung-frame-$$"

echo "a hung frame ends the program; a long wait for the user does not"
