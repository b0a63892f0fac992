# Helpers for end-to-end tests of real programs under the test display.
# Source it from a test script; VORLAN_RUN_DIR and VORLAN_TEST_WORK_DIR
# come from CTest.
set -u

fail() { echo "FAIL: $*" >&2; exit 1; }

# A fresh folder laid out like the run directory, made the current one.
e2e_workspace() {
  local dir="$VORLAN_TEST_WORK_DIR/$1-$$"
  rm -rf "$dir"; mkdir -p "$dir"
  local entry leaf
  for entry in "$VORLAN_RUN_DIR"/*; do
    leaf=$(basename "$entry")
    case "$leaf" in
      Ogre.log|screenshot_*) ;;
      ogre.cfg) cp "$entry" "$dir/" ;;
      *) ln -s "$entry" "$dir/$leaf" ;;
    esac
  done
  cd "$dir" || fail "cannot enter $dir"
}

# Prints the id of the first window whose title matches, waiting up to
# $2 seconds (default 30); prints nothing when none appears.
wait_for_window() {
  local name="$1" limit="${2:-30}" wid i
  for i in $(seq 1 $((limit * 5))); do
    wid=$(xdotool search --name "^$name\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end; its exit status becomes
# ours. A process that does not end is killed and reported as 124.
wait_exit() {
  local pid="$1" limit="${2:-60}" i
  for i in $(seq 1 $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  return 124
}

# Clicks at a point given relative to a window's top-left corner.
click_in_window() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# The configuration dialog's buttons, relative to its window.
ACCEPT_X=446; ACCEPT_Y=352
CANCEL_X=376; CANCEL_Y=352
