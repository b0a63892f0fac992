# Helpers for the tests of the Windows program under wine, on the test
# display. Source it after harness/e2e.sh and reliability.sh; CTest sets
# VORLAN_RUN_DIR (the Windows run directory), VORLAN_TEST_WORK_DIR and
# WINEPREFIX (a wine folder of the build's own).
export WINEDEBUG=-all
# The demo needs neither .NET nor an HTML engine, and wine would offer to
# download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The configuration dialog, as on Linux.
WINDOWS_DIALOG="Rendering Settings"

start_windows_demo() { start_program wine ./VorlanDemo.exe "$@"; }

# Presses a key (through the X server's test extension: wine passes over
# keys sent to a window) in a window until the window goes away. Wine maps
# a window a moment before it listens to the keyboard.
press_until_gone() {
  local window="$1" key="$2" i j
  for i in $(seq 1 20); do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key "$key"
    for j in $(seq 1 50); do
      xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || return 0
      sleep 0.1
    done
  done
  fail "$key did not close window $window: $(tail -n 20 err.txt)"
}

# Answers the configuration dialog once it shows, by keyboard: accept
# (Enter) or cancel (Escape).
answer_windows_dialog() {
  local dialog
  dialog=$(wait_for_window "$WINDOWS_DIALOG" 180) || fail "no configuration dialog: $(tail -n 20 err.txt)"
  wait_managed "$dialog"
  case "$1" in
    accept) press_until_gone "$dialog" Return ;;
    cancel) press_until_gone "$dialog" Escape ;;
  esac
}

# Takes a picture of a window into file $2.
shoot() { import -window "$1" "$2" 2>/dev/null; }

# How many pixels two pictures of the same size differ in.
pixels_apart() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# Wine takes its time to close down on a loaded machine: seconds to wait
# for the program's end.
WINE_EXIT_LIMIT=120
