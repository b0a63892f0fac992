#!/usr/bin/env bash
# Flight files under wine as on Linux: a file that holds one of the
# program's keys, or whose size says nothing of what it holds, is refused
# in the box naming it; a replay that would fly the ship out of the world
# stops it at the edge, the view still the world's; a leftover folder
# where a fixed temporary name would be does not stop a recording, and G
# races the recording as a ghost; Ctrl+C
# in the console window while recording ends the flight as Escape does,
# the flight written; a flight recorded on Linux ends where Linux ends it. (Wine closes the console window without telling the
# program, and ends it with its console: the close's handler is Windows'.)
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$(dirname "$0")/wine.sh"

# The header and start of a flight, its frames to follow.
flight_start() {
  printf 'vorlan-flight 1\nprogram 1.0.0\nterrain 0\nship 0 300 0 1 0 0 0\ncamera 0 310 -75 0 300 100\n'
  printf 'controls 0 0 %s 0 0\npad 0 0 0 0 0 0 0 0 0\njet 0 1\ncockpit 1 0\n' "${1:-0}"
}

# Starts the demo (the command given, or the program alone) in the
# workspace, accepts the dialog and waits until it flies; sets window.
fly() {
  [ $# -gt 0 ] || set -- wine ./VorlanDemo.exe
  start_program "$@"
  answer_windows_dialog accept
  window=$(wait_for_window "OGRE Render Window" 120) || fail "no render window: $(tail -n 20 err.txt)"
  wait_flying
  wait_managed "$window"
  xdotool windowactivate --sync "$window"
}

# Starts a recording with R and holds W a second in it.
record() {
  press_until_logged r "Flight tape: recording"
  xdotool keydown w; sleep 1; xdotool keyup w
}

# Presses a key in the render window until Ogre.log has the line: wine
# maps a window a moment before it listens to the keyboard.
press_until_logged() {
  local i
  for i in $(seq 1 20); do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key "$1"
    for j in $(seq 1 30); do grep -qF "$2" Ogre.log && return 0; sleep 0.1; done
  done
  fail "$1 did not bring '$2' to Ogre.log: $(tail -n 5 Ogre.log)"
}

echo "== Files that are no flight: the box naming the file and line, exit 1"
# file | its frames | what the box says
cases=(
  "print.flight       | printf 'key+ 183\nframe 0.1\nend 1\n'             | print.flight line 10: 'key+ 183' is a key of the program's"
  "escape.flight      | printf 'frame 0.1\nkey+ 1\nframe 0.1\nend 2\n'    | escape.flight line 11: 'key+ 1' is a key of the program's"
  "/proc/self/pagemap | true                                             | pagemap holds more than the 16777216 bytes"
)
for row in "${cases[@]}"; do
  table_row "$row" file frames named
  echo "  $file"
  e2e_workspace "flight-files"
  [ "${file#/}" = "$file" ] && { flight_start; eval "$frames"; } >"$file"
  start_program wine ./VorlanDemo.exe "$file"
  box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "$file: no error box: $(tail -n 20 err.txt)"; }
  grep -qaF "$named" err.txt || fail "$file: the error does not say '$named': $(cat err.txt)"
  wait_managed "$box"
  press_until_gone "$box" Return
  expect_exit 1 "$file: the error box" $WINE_EXIT_LIMIT
done

echo "== A fast flight stops at the world's edge, its view the world's"
e2e_workspace "flight-files"
# Fifteen seconds at the fastest velocity a file may start with: 1.5
# million units, beyond the edge.
{ flight_start 100000; for i in $(seq 1 300); do echo "frame 0.05"; done; echo "end 300"; } >far.flight
fly wine ./VorlanDemo.exe far.flight
for i in $(seq 1 1200); do grep -qF "the replay has ended" Ogre.log && break; sleep 0.1; done
grep -qF "the replay has ended" Ogre.log || fail "the replay did not end: $(grep -a 'Flight tape' Ogre.log)"
sleep 2
shoot "$window" far.png
press_until_gone "$window" Escape
expect_clean_exit "Escape at the world's edge" $WINE_EXIT_LIMIT
# The dark ship in the middle of the picture, the blue sky above it (an
# 800 x 600 window).
ship_dark=$(convert far.png -crop 240x80+280+250 -colorspace Gray -format '%[fx:int(255*minima)]' info:)
read -r red blue <<<"$(convert far.png -crop 300x150+150+0 -scale '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)"
[ "$ship_dark" -lt 60 ] || fail "no ship in the view at the world's edge: see far.png"
[ "$blue" -gt $((red + 20)) ] || fail "no sky above the ship at the world's edge (red $red, blue $blue): see far.png"

echo "== A leftover flight_1.flight.new folder: R and R again write flight_1.flight; G races it as a ghost"
e2e_workspace "flight-files"
mkdir flight_1.flight.new
fly
record
press_until_logged r "Flight tape: flight_1.flight holds"
press_until_logged g "Ghost: racing flight_1.flight"
sleep 1
shoot "$window" ghost.png
press_until_logged g "Ghost: gone"
press_until_gone "$window" Escape
expect_clean_exit "Escape" $WINE_EXIT_LIMIT
grep -q "^key+ 17" flight_1.flight || fail "W's press is not in flight_1.flight"
leftovers=$(ls -d ./*.new-* 2>/dev/null)
[ -z "$leftovers" ] || fail "files of a write left behind: $leftovers"

# The program in a console window of its own, as when started from
# Explorer; its standard error is the console's.
console() { wine wineconsole ./VorlanDemo.exe; }

echo "== Ctrl+C in the console window while recording ends the flight as Escape does, the flight written"
e2e_workspace "flight-files"
fly console
record
terminal=$(wait_for_window 'Z:.*VorlanDemo\.exe' 10) || fail "no console window"
xdotool windowactivate --sync "$terminal" key ctrl+c
expect_exit 0 "Ctrl+C in the console" $WINE_EXIT_LIMIT
grep -qF "Stopped by Ctrl+C: the flight ends as with Escape" Ogre.log || fail "no line in Ogre.log: $(tail -n 5 Ogre.log)"
grep -q "^end [1-9]" flight_1.flight || fail "the flight was not written whole: $(ls)"

# Where a replay left the ship, from an Ogre.log (Windows' line ends): "X Y Z".
replay_end() {
  tr -d '\r' <"$1" | sed -n 's/.*the replay ended with the ship at (\(.*\), \(.*\), \(.*\))$/\1 \2 \3/p' | tail -n 1
}

echo "== A flight recorded on Linux replays under wine to where Linux ends it"
e2e_workspace "flight-files"
# Take-off and the start of the climbing turn of the benchmark's flight.
awk -v frames=480 '/^end /{exit} /^frame /{if (++n > frames) exit} {print} END{print "end " frames}' \
  "$VORLAN_BENCHMARK_FLIGHT" >linux.flight
linux_end=$("$VORLAN_NATIVE_BENCHMARK" linux.flight 2>/dev/null | sed -n 's/.*"ship_end": \[\([^]]*\)\].*/\1/p' | tr -d ,)
[ -n "$linux_end" ] || fail "the Linux benchmark gave no end for linux.flight"
fly wine ./VorlanDemo.exe linux.flight
for i in $(seq 1 1800); do [ -n "$(replay_end Ogre.log)" ] && break; sleep 0.1; done
wine_end=$(replay_end Ogre.log)
press_until_gone "$window" Escape
expect_clean_exit "Escape after the replay" $WINE_EXIT_LIMIT
[ -n "$wine_end" ] || fail "no end line in Ogre.log: $(grep -a 'Flight tape' Ogre.log)"
awk -v a="$linux_end" -v b="$wine_end" 'BEGIN { split(a, x, " "); split(b, y, " ");
  for (i = 1; i <= 3; ++i) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > 0.01) exit 1 } }' \
  || fail "the ship ends at ($wine_end) under wine, at ($linux_end) on Linux"

echo "flight files under wine: all cases passed"
