#!/usr/bin/env bash
# Flights as files, with the real program under real X input: R records and
# R again writes flight_1.flight; Escape while recording writes the next;
# the program given a file replays it and leaves the flight to the user at
# its end; a file recorded over another terrain replays with one warning;
# a file that is no flight, or a damaged one, is refused with the error box
# before the engine starts, naming the file and the line; a file of the
# program's keys is refused too, and text from a file reaches the terminal
# without its control characters. A replay stays within the world. A
# leftover temporary folder does not stop a recording, and a signal while
# recording ends the flight as Escape does, the file written.
source "$VORLAN_HARNESS_DIR/e2e.sh"

wait_for_log() {   # wait_for_log TEXT SECONDS
  local i
  for i in $(seq 1 $(($2 * 10))); do
    grep -qF "$1" Ogre.log 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

fly_demo() {   # fly_demo [FLIGHT_FILE]: starts the demo, accepts the dialog, waits until it flies
  start_program ./VorlanDemo "$@"
  answer_dialog accept
  wait_flying
  window=$(wait_for_window "OGRE Render Window" 30) || fail "no render window"
}

echo "== R records the flight; R again writes flight_1.flight"
e2e_workspace "flight-files"
fly_demo
press_keys "$window" r
# W is pressed once the recording has begun: a press before is in its start.
wait_for_log "Flight tape: recording" 10 || fail "R did not start a recording"
xdotool keydown w; sleep 1; xdotool mousemove_relative -- 60 0; sleep 0.5; xdotool keyup w; sleep 0.3
press_keys "$window" r
wait_for_log "Flight tape: flight_1.flight holds" 10 || fail "no flight written: $(grep 'Flight tape' Ogre.log)"
press_keys "$window" Escape
expect_clean_exit "Escape"
[ "$(head -n 1 flight_1.flight)" = "vorlan-flight 1" ] || fail "flight_1.flight is no flight file"
grep -qx "key+ 17" flight_1.flight || fail "W's press is not in the file"
grep -q "^mouse -\?[0-9]" flight_1.flight || fail "no mouse motion in the file"
[ "$(stat -c %s flight_1.flight)" -lt 100000 ] || fail "two seconds of flight take $(stat -c %s flight_1.flight) bytes"

echo "== Escape while recording still writes the flight, as flight_2.flight; a leftover folder in the way of the write is passed over"
mkdir flight_2.flight.new ogre.cfg.new
fly_demo
press_keys "$window" r
sleep 1
press_keys "$window" Escape
expect_clean_exit "Escape while recording"
grep -qx "end [1-9][0-9]*" flight_2.flight || fail "flight_2.flight was not written whole"
grep -qx "vorlan-flight 1" flight_1.flight || fail "flight_1.flight was written over"
grep -q "not written" err.txt Ogre.log && fail "a write failed: $(grep "not written" err.txt Ogre.log)"
leftovers=$(ls -d ./*.new-* 2>/dev/null)
[ -z "$leftovers" ] || fail "files of a write left behind: $leftovers"
rmdir flight_2.flight.new ogre.cfg.new

echo "== A signal while recording ends the flight as Escape does, the flight written; one line says why"
# signal | the line ($pid is the program: env execs it, with the signal's
# default restored, as a shell's background job ignores SIGINT)
signals=(
  "TERM | Stopped by SIGTERM: the flight ends as with Escape"
  "INT  | Stopped by SIGINT (Ctrl+C): the flight ends as with Escape"
  "HUP  | Stopped by SIGHUP (the terminal closed): the flight ends as with Escape"
)
for row in "${signals[@]}"; do
  table_row "$row" signal said
  echo "  SIG$signal"
  rm -f flight_3.flight
  start_program env --default-signal=INT,TERM,HUP ./VorlanDemo
  answer_dialog accept
  wait_flying
  window=$(wait_for_window "OGRE Render Window" 30) || fail "no render window"
  press_keys "$window" r
  wait_for_log "Flight tape: recording" 10 || fail "R did not start a recording"
  xdotool keydown w; sleep 1; xdotool keyup w
  kill -"$signal" "$pid"
  expect_clean_exit "SIG$signal"
  grep -qx "key+ 17" flight_3.flight || fail "SIG$signal: the flight was not written: $(ls; tail -n 5 err.txt)"
  grep -qx "end [1-9][0-9]*" flight_3.flight || fail "SIG$signal: flight_3.flight was not written whole"
  [ "$(grep -cxF "$said" err.txt)" = 1 ] || fail "SIG$signal: not one line on standard error: $(cat err.txt)"
  grep -qF "$said" Ogre.log || fail "SIG$signal: no line in Ogre.log"
done
rm -f flight_3.flight

echo "== The program given the file replays it, then the flight is the user's"
fly_demo flight_1.flight
wait_for_log "Flight tape: replaying" 5 || fail "no replay: $(tail -n 5 Ogre.log)"
wait_for_log "the replay has ended" 60 || fail "the replay did not end"
press_keys "$window" Escape
expect_clean_exit "Escape after the replay"
grep -q "recorded over another terrain" err.txt Ogre.log && fail "a warning on the same terrain"

echo "== G races the newest flight file as a ghost, G again takes it away; --ghost starts with one"
touch -d '1 minute ago' flight_1.flight
fly_demo
press_keys "$window" g
wait_for_log "Ghost: racing flight_2.flight" 10 || fail "G raced no ghost: $(grep 'Ghost' Ogre.log)"
sleep 1
import -window "$window" ghost.png 2>/dev/null
press_keys "$window" g
wait_for_log "Ghost: gone" 10 || fail "G again did not take the ghost away"
press_keys "$window" Escape
expect_clean_exit "Escape after the ghost"
fly_demo --ghost flight_1.flight
wait_for_log "Ghost: racing flight_1.flight" 5 || fail "--ghost raced no ghost: $(grep 'Ghost' Ogre.log)"
press_keys "$window" Escape
expect_clean_exit "Escape with a ghost"

echo "== G on a damaged newest flight file: the error box names it, exit 1"
head -n 12 flight_1.flight >cut.flight
fly_demo
press_keys "$window" g
box=$(wait_for_window "$ERROR_CAPTION" 60) || { kill "$pid"; fail "G on a damaged file: no error box: $(cat err.txt)"; }
grep -qaF "cut.flight line 12: the file ends without its 'end' line" err.txt || fail "the error does not name the file: $(cat err.txt)"
sleep 0.3
xdotool windowfocus --sync "$box" key Return
expect_exit 1 "G on a damaged file: the error box" 30
rm cut.flight

echo "== A flight over another terrain replays with one warning"
sed 's/^terrain .*/terrain 0123456789abcdef/' flight_1.flight >other.flight
fly_demo other.flight
press_keys "$window" Escape
expect_clean_exit "Escape"
[ "$(grep -c "other.flight was recorded over another terrain" err.txt)" = 1 ] || fail "not one warning: $(cat err.txt)"
grep -q "other.flight was recorded over another terrain" Ogre.log || fail "no warning in Ogre.log"
fly_demo --ghost other.flight
wait_for_log "Ghost: racing other.flight" 5 || fail "--ghost raced no ghost: $(grep 'Ghost' Ogre.log)"
press_keys "$window" Escape
expect_clean_exit "Escape with a ghost"
[ "$(grep -c "other.flight was recorded over another terrain" err.txt)" = 1 ] || fail "not one warning for the ghost: $(cat err.txt)"

echo "== A fast flight stops at the world's edge, its view the world's"
# The flight recorded, with the velocity of the fastest flight a file may
# start with: fifteen seconds of it would fly it 1.5 million units, beyond
# the edge, and without the edge on and on to where the chase camera's
# offsets are lost to rounding and the view turns grey. ] twice watches it
# at 4x.
{
  sed -n '1,3p' flight_1.flight
  echo "ship 0 300 0 1 0 0 0"
  echo "camera 0 310 -75 0 300 100"
  echo "controls 0 0 100000 0 0"
  sed -n '/^pad /,/^cockpit /p' flight_1.flight
  for i in $(seq 1 300); do echo "frame 0.05"; done
  echo "end 300"
} >far.flight
fly_demo far.flight
press_keys "$window" bracketright bracketright
wait_for_log "the replay has ended" 60 || fail "the replay did not end"
sleep 2
import -window "$window" far.png 2>/dev/null
press_keys "$window" Escape
expect_clean_exit "Escape at the world's edge"
# The view is the chase camera's, as anywhere: the dark ship in the middle
# of the picture, the blue sky above it (an 800 x 600 window).
ship_dark=$(convert far.png -crop 240x80+280+250 -colorspace Gray -format '%[fx:int(255*minima)]' info:)
read -r red blue <<<"$(convert far.png -crop 300x150+150+0 -scale '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)"
[ "$ship_dark" -lt 60 ] || fail "no ship in the view at the world's edge: see far.png"
[ "$blue" -gt $((red + 20)) ] || fail "no sky above the ship at the world's edge (red $red, blue $blue): see far.png"

echo "== Files that are no flight: the box before the dialog, naming the file and line, exit 1"
head -c 3000 /dev/urandom >random.flight
head -n 12 flight_1.flight >truncated.flight
sed '0,/^frame /s/^frame .*/frame nan/' flight_1.flight >nan.flight
sed '0,/^frame /s/^frame .*/frame -0.25/' flight_1.flight >negative.flight
sed '0,/^frame /s/^frame .*/warp 9/' flight_1.flight >unknown.flight
sed '1s/.*/vorlan-flight 7/' flight_1.flight >future.flight
truncate -s 65M huge.flight
sed '0,/^frame /s/^frame /key+ 183\nframe /' flight_1.flight >print.flight
sed '0,/^frame /s/^frame /key+ 1\nframe /' flight_1.flight >escape.flight
mkfifo pipe.flight
ln -s pipe.flight link.flight
# file | what the box says
cases=(
  "random.flight    | this is no flight file"
  "truncated.flight | truncated.flight line 12: the file ends without its 'end' line"
  "nan.flight       | 'nan' is outside the range allowed"
  "negative.flight  | '-0.25' is outside the range allowed, 0 to 60"
  "unknown.flight   | unknown line 'warp'"
  "future.flight    | future.flight line 1: the file is of format 7"
  "huge.flight      | huge.flight holds 68157440 bytes (65.0 MiB), more than the"
  "print.flight     | 'key+ 183' is a key of the program's"
  "escape.flight    | 'key+ 1' is a key of the program's"
  "/proc/self/pagemap | /proc/self/pagemap holds more than the 16777216 bytes"
  "pipe.flight      | pipe.flight is a named pipe"
  "link.flight      | link.flight is a named pipe"
  "missing.flight   | Cannot open the flight file missing.flight"
)
for row in "${cases[@]}"; do
  table_row "$row" file named
  echo "  $file"
  start_program ./VorlanDemo "$file"
  box=$(wait_for_window "$ERROR_CAPTION" 60) || { kill "$pid"; fail "$file: no error box: $(cat err.txt)"; }
  window_count=$(xdotool search --name "^Rendering Settings\$" 2>/dev/null | wc -l)
  grep -qaF "$named" err.txt || fail "$file: the error does not say '$named': $(cat err.txt)"
  sleep 0.3
  xdotool windowfocus --sync "$box" key Return
  expect_exit 1 "$file: the error box" 30
  no_sanitizer_report err.txt
  [ "$window_count" = 0 ] || fail "$file: the dialog showed before the error"
done
echo "== Text of a file reaches the terminal and the log without control characters"
sed -e $'s/^program .*/program 1.0\x1b[2J\x1b]0;title\x07/' -e 's/^terrain .*/terrain \x1b[31mred/' flight_1.flight >controls.flight
fly_demo controls.flight
wait_for_log "Flight tape: replaying" 5 || fail "no replay: $(tail -n 5 Ogre.log)"
press_keys "$window" Escape
expect_clean_exit "Escape"
grep -q $'\x1b' err.txt Ogre.log && fail "a control character from the file reached the terminal or the log"
grep -qF "by version 1.0?[2J?]0;title?" Ogre.log || fail "the program's word is not in the log: $(grep -a 'Flight tape: replaying' Ogre.log)"
grep -qF "recorded over another terrain (?[31mred," err.txt || fail "the terrain's word is not on standard error: $(cat err.txt)"

echo "all flight-file cases passed"
