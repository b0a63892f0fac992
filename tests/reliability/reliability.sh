# Helpers for the reliability tests of the real program: damaging one file
# of a workspace, checking that nothing else changed, and reading the
# sanitizers' reports. Source it after tests/support/e2e.sh.

# Replaces a linked-in file or folder of the workspace by a real copy, so
# that the test can damage it without touching the run directory. A file
# inside a linked folder gets that folder made real first, as a tree of
# links.
own() {
  local path="$1" top="${1%%/*}"
  if [ -L "$top" ] && [ -d "$top" ]; then
    rm "$top"; cp -rs "$VORLAN_RUN_DIR/$top" "$top"
  fi
  if [ -L "$path" ]; then
    rm "$path"; cp "$VORLAN_RUN_DIR/$path" "$path"
  fi
}

# Bytes that are no text and no valid file of any kind the program reads:
# the middle of a compressed image, the same on every run.
garbage() {
  own "$1"
  tail -c +200 "$VORLAN_RUN_DIR/media/ship/jet_flame.png" | head -c 3000 >"$1"
}

remove() { own "$1"; rm -f "$1"; }

# Replaces a file by the text given on standard input.
replace() { own "$1"; cat >"$1"; }

# Checksums of everything the program can see in the workspace, links
# followed, so that files of the run directory count as well. Only the
# log and the test's own records are left out.
snapshot() {
  find -L . -type f ! -name Ogre.log ! -name out.txt ! -name err.txt -print0 |
    sort -z | xargs -0 md5sum
}

# Fails when standard error (file $1) holds a sanitizer's report.
no_sanitizer_report() {
  if grep -qaE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" "$1"; then
    grep -aE -A12 "ERROR: |runtime error:" "$1" | head -n 40 >&2
    fail "a sanitizer report"
  fi
}

# Starts the real program in the workspace with a home and a temporary
# folder of its own inside it, so that the snapshot sees anything written
# there too. Sets pid.
start_demo() {
  mkdir -p home tmp
  earlier_windows=$(xdotool search --name . 2>/dev/null)
  HOME="$PWD/home" TMPDIR="$PWD/tmp" "${@:-./VorlanDemo}" >out.txt 2>err.txt &
  pid=$!
}

# Like wait_for_window, for a window of the program started last: one of
# the same title left on the display by an earlier program is passed over.
wait_for_demo_window() {
  local name="$1" limit="${2:-30}" wid i
  for i in $(seq 1 $((limit * 5))); do
    wid=$(xdotool search --name "^$name\$" 2>/dev/null | grep -vxF "${earlier_windows:-none}" | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.2
  done
  return 1
}

# Accepts the configuration dialog once it shows.
accept_dialog() {
  local dialog
  dialog=$(wait_for_demo_window "Rendering Settings" 120) || fail "no configuration dialog: $(cat err.txt)"
  sleep 0.5
  click_in_window "$dialog" $ACCEPT_X $ACCEPT_Y
}

# Waits until the demo flies: the flight controls open the input devices
# as the last step of start-up.
wait_flying() {
  local i
  for i in $(seq 1 1200); do
    grep -q "Initializing OIS" Ogre.log 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the demo ended before it flew: $(cat err.txt)"
    sleep 0.1
  done
  fail "the demo did not finish loading"
}

# Is a window with this exact title mapped now?
window_shown() {
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Waits until the window manager has taken the window on: before that it
# ignores requests about the window, such as a close.
wait_managed() {
  local id i
  id=$(printf '0x%08x' "$1")
  for i in $(seq 1 100); do
    wmctrl -l | grep -q "^$id " && return 0
    sleep 0.1
  done
  fail "the window manager did not take window $id on"
}
