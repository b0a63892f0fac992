#!/usr/bin/env bash
# Print Screen where a screenshot cannot be saved as asked: the flight goes
# on, the failure is one line in Ogre.log and on standard error, and no
# file is left half written; a link in the place of a screenshot is never
# written through, the next free number is taken instead. Each case ends
# the flight with Escape: status 0, no error box.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

NOT_SAVED="Screenshot not saved"
elsewhere="$VORLAN_TEST_WORK_DIR/elsewhere-$$"

# Ways to start the program. The run directory read-only: root is held
# back by a read-only mount only, not by permissions.
plain() { start_program; }
read_only() {
  if [ "$(id -u)" -ne 0 ]; then
    chmod a-w .
    start_program
  else
    unshare -m true 2>/dev/null || fail "cannot make the run directory read-only for root: unshare -m is not permitted"
    start_program unshare -m sh -c 'mount --bind . . && mount -o remount,bind,ro . . && cd "$PWD" && exec ./VorlanDemo'
  fi
}
# A disk that fills up during the write, as a file-size limit makes it:
# the screenshot's first 64 KB are written, the rest fails.
full_disk() {
  start_program sh -c 'ulimit -f 64 && exec ./VorlanDemo'
}

# Setups of the run directory before the start.
dangling_link() { mkdir -p "$elsewhere"; rm -f "$elsewhere/taken.png"; ln -s "$elsewhere/taken.png" screenshot_1.png; }
link_to_a_file() { mkdir -p "$elsewhere"; echo "not a screenshot" >"$elsewhere/kept.png"; ln -s "$elsewhere/kept.png" screenshot_1.png; }
nothing() { :; }

# Checks after one Print Screen.
saved_beside_the_link() {
  [ -f screenshot_2.png ] && [ ! -L screenshot_2.png ] || fail "$name: no screenshot_2.png of its own"
  [ -L screenshot_1.png ] || fail "$name: the link screenshot_1.png was replaced"
}
nothing_outside() { [ ! -e "$elsewhere/taken.png" ] || fail "$name: the screenshot was written through the link"; }
file_elsewhere_kept() { [ "$(cat "$elsewhere/kept.png")" = "not a screenshot" ] || fail "$name: the file behind the link changed"; }
reported_not_saved() {
  grep -qaF "$NOT_SAVED" err.txt || fail "$name: the failure is not on standard error: $(tail -n 5 err.txt)"
  [ "$(grep -caF "$NOT_SAVED" err.txt)" -eq 1 ] || fail "$name: the failure is reported more than once on standard error"
  [ -z "$(ls screenshot_* 2>/dev/null)" ] || fail "$name: a screenshot file was left: $(ls -l screenshot_*)"
}
in_the_log() { grep -qaF "$NOT_SAVED" Ogre.log || fail "$name: the failure is not in Ogre.log"; }

# name | setup | start | checks after Print Screen
cases=(
  "dangling link in the place of screenshot_1.png | dangling_link  | plain     | saved_beside_the_link; nothing_outside"
  "link to a file in the place of screenshot_1.png | link_to_a_file | plain     | saved_beside_the_link; file_elsewhere_kept"
  "run directory read-only                         | nothing        | read_only | reported_not_saved"
  "disk full during the write                      | nothing        | full_disk | reported_not_saved; in_the_log"
)

for row in "${cases[@]}"; do
  table_row "$row" name setup start checks
  echo "== $name"
  e2e_workspace "screenshots"
  eval "$setup"
  eval "$start"
  answer_dialog accept
  # A read-only run directory has no Ogre.log: the ready line is on
  # standard output too.
  for i in $(seq 1 1200); do
    is_flying || is_flying out.txt && break
    kill -0 "$pid" 2>/dev/null || fail "$name: the program ended before it flew: $(tail -n 20 err.txt)"
    sleep 0.1
  done
  is_flying || is_flying out.txt || fail "$name: the program did not finish loading"
  xdotool keydown w; sleep 0.5
  xdotool key Print; sleep 1.5
  kill -0 "$pid" 2>/dev/null || fail "$name: the flight ended at Print Screen: $(tail -n 20 err.txt)"
  window_shown "$ERROR_CAPTION" && fail "$name: an error box for a screenshot"
  eval "$checks"
  xdotool keyup w key Escape
  expect_clean_exit "Escape"
  cd "$VORLAN_TEST_WORK_DIR" && chmod -R u+w "screenshots-$$" && rm -rf "screenshots-$$" "$elsewhere"
done

echo "every screenshot case flew on"
