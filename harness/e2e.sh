# Shell helpers for end-to-end tests of real programs under the test
# display. Source it from a test script registered with
# vorlan_add_script_test, which sets VORLAN_RUN_DIR, VORLAN_TEST_WORK_DIR
# and VORLAN_HARNESS_DIR. The program started last is $pid; its standard
# output and error go to out.txt and err.txt in the workspace.
set -u

# The program's own words that the scripts look for.
ERROR_CAPTION="An exception has occured!"   # the error box's title, also on standard error
READY_LINE="*** Start-up complete ***"      # in Ogre.log once start-up is over and the devices are open

# Reports a failure and ends the test, taking the program it started down
# with it: a program left running would show its windows to the next test.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
  exit 1
}

# Splits a row of a table of cases, "a | b | ... | z", into the variables
# named after it, each field without the blanks around it. The last name
# takes the last field and the one before it everything in between, pipes
# included: that field may be a shell command with a pipe in it.
# Usage: table_row ROW NAME... (two names at least)
table_row() {
  local _rest="$1" _i; shift
  local _names=("$@")
  local _last=$((${#_names[@]} - 1))
  for ((_i = 0; _i < _last - 1; _i++)); do
    printf -v "${_names[_i]}" '%s' "$(trimmed "${_rest%%|*}")"
    _rest="${_rest#*|}"
  done
  printf -v "${_names[_last]}" '%s' "$(trimmed "${_rest##*|}")"
  printf -v "${_names[_last - 1]}" '%s' "$(trimmed "${_rest%|*}")"
}

# Prints $1 without the blanks at its start and end.
trimmed() {
  local s="${1#"${1%%[![:space:]]*}"}"
  printf '%s\n' "${s%"${s##*[![:space:]]}"}"
}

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

# Starts a program (the demo by default) in the workspace, with a home and
# a temporary folder of its own inside it, so that whatever it writes
# there stays in sight. Notes the windows already on the display, which
# wait_for_window then passes over. Sets pid.
start_program() {
  mkdir -p home tmp
  earlier_windows=$(xdotool search --name . 2>/dev/null)
  HOME="$PWD/home" TMPDIR="$PWD/tmp" "${@:-./VorlanDemo}" >out.txt 2>err.txt &
  pid=$!
}

# Is window $1 one that the last start_program's program made? Windows
# that were there before it started are not, unless the program itself
# owns the id now: the X server hands the ids of a client that has just
# gone to the next one, so a window of the program before can still be
# listed when the next one starts, and the new one then gets its id.
new_window() {
  grep -qxF "$1" <<<"${earlier_windows:-}" || return 0
  xprop -id "$1" _NET_WM_PID 2>/dev/null | grep -q "= ${pid:-none}\$"
}

# Prints the id of the first window whose title matches, waiting up to
# $2 seconds (default 30); prints nothing and fails when none appears.
wait_for_window() {
  local name="$1" limit="${2:-30}" wid i
  for i in $(seq 1 $((limit * 5))); do
    for wid in $(xdotool search --name "^$name\$" 2>/dev/null); do
      new_window "$wid" && { echo "$wid"; return 0; }
    done
    sleep 0.2
  done
  return 1
}

# Has the program whose log is $1 (default Ogre.log) finished its
# start-up, so that it takes input?
is_flying() {
  grep -qF "$READY_LINE" "${1:-Ogre.log}" 2>/dev/null
}

# Waits until the program flies (is_flying), up to $1 seconds.
wait_flying() {
  local limit="${1:-120}" i
  for i in $(seq 1 $((limit * 10))); do
    is_flying && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it flew: $(tail -n 20 err.txt 2>/dev/null)"
    sleep 0.1
  done
  fail "the program did not finish loading"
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

# Waits up to $3 seconds (default 60) for $pid to end with status $1;
# $2 says after what, for the failure.
expect_exit() {
  local expected="$1" after="$2" limit="${3:-60}" status
  wait_exit "$pid" "$limit"; status=$?
  [ "$status" -eq "$expected" ] ||
    fail "exit status $status after $after, not $expected: $(tail -n 20 err.txt 2>/dev/null)"
}

# Fails when standard error (file $1) holds a sanitizer's report.
no_sanitizer_report() {
  if grep -qaE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" "$1"; then
    grep -aE -A12 "ERROR: |runtime error:" "$1" | head -n 40 >&2
    fail "a sanitizer report"
  fi
}

# A clean end: status 0, no error reported and no sanitizer report.
expect_clean_exit() {
  expect_exit 0 "$1" "${2:-60}"
  grep -qaF "$ERROR_CAPTION" err.txt && fail "an error was reported after $1: $(cat err.txt)"
  no_sanitizer_report err.txt
}

# Sends keys to a window as a user would: the window is activated first.
# Usage: press_keys WINDOW KEY...
press_keys() {
  local window="$1"; shift
  xdotool windowactivate --sync "$window" key --delay 100 "$@"
}

# Clicks a button of the configuration dialog ("Accept" or "Cancel"). They
# sit at the dialog's bottom-right corner whatever its size; the distances
# are those of the button's middle from the right and bottom edges.
DIALOG_BUTTON_FROM_BOTTOM=30
DIALOG_ACCEPT_FROM_RIGHT=65
DIALOG_CANCEL_FROM_RIGHT=178
click_dialog_button() {
  local window="$1" from_right WIDTH HEIGHT
  case "$2" in
    Accept) from_right=$DIALOG_ACCEPT_FROM_RIGHT ;;
    Cancel) from_right=$DIALOG_CANCEL_FROM_RIGHT ;;
    *) fail "no dialog button '$2'" ;;
  esac
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  xdotool windowactivate --sync "$window" \
    mousemove --window "$window" $((WIDTH - from_right)) $((HEIGHT - DIALOG_BUTTON_FROM_BOTTOM)) click 1
}

# Answers the configuration dialog once it shows, by keyboard: accept
# (Enter) or cancel (Escape).
answer_dialog() {
  local dialog
  dialog=$(wait_for_window "Rendering Settings" 120) || fail "no configuration dialog: $(tail -n 20 err.txt 2>/dev/null)"
  case "$1" in
    accept) press_keys "$dialog" Return ;;
    cancel) press_keys "$dialog" Escape ;;
  esac
}
