#!/usr/bin/env bash
# The Windows program's configuration dialog "Rendering Settings" under
# wine, driven by keyboard as on Linux: every row filled, the saved
# choices preselected, Enter flies, Tab and the arrow keys choose, Escape
# and the window manager's close quit quietly, a saved video mode that no
# window can have is replaced by one the driver lists; and the dialog is
# sized to its rows at 96 and at 144 DPI.
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$(dirname "$0")/wine.sh"

shots="$VORLAN_TEST_WORK_DIR/pictures"
mkdir -p "$shots"

# The option rows the dialog showed, in order, NAME|VALUE|CHOICES|FIXED,
# from its lines in Ogre.log:
# "Rendering Settings: NAME = 'VALUE' of N choices[, fixed]" (fixed: greyed
# out, passed over by Tab).
shown_rows() {
  tr -d '\r' <Ogre.log |
    sed -n "s/.*Rendering Settings: \(.*\) = '\(.*\)' of \([0-9]*\) choices\(, fixed\)\{0,1\}$/\1|\2|\3|\4/p"
}

# Fails unless the dialog's log lines list rows, each with a value chosen
# from at least one choice.
rows_filled() {
  local rows empty
  rows=$(shown_rows)
  [ -n "$rows" ] || fail "$name: the dialog logged no rows: $(tail -n 20 Ogre.log)"
  empty=$(awk -F'|' '$2 == "" || $3 < 1' <<<"$rows")
  [ -z "$empty" ] || fail "$name: rows without a value: $empty"
}

# Tab presses from the render systems' box to the row named $1.
tabs_to() {
  local index
  index=$(shown_rows | awk -F'|' -v n="$1" '$4 == "" { tabs++ } $1 == n && $4 == "" { print tabs; exit }')
  [ -n "$index" ] || fail "$name: no row '$1' in the dialog"
  printf 'Tab %.0s' $(seq 1 "$index")
}

# Sets wine's dots per inch for the programs started next.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

# The dialog's window size, "W H".
size_of() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^(WIDTH|HEIGHT)=/ { printf "%s ", $2 }'; }

# case | ogre.cfg before | keys | outcome | a line ogre.cfg then holds
cases=(
  "Enter accepts the saved choices        | saved     | Return                | accepted  | Video Mode=800 x 600"
  "Tab to VSync, Down changes it, Enter   | saved     | TABS:VSync Down Return | accepted  | VSync=Yes"
  "Escape quits                           | saved     | Escape                | cancelled |"
  "the window manager's close quits       | saved     | CLOSE                 | cancelled |"
  "a video mode no window can have        | too-large | Return                | accepted  | "
)

for entry in "${cases[@]}"; do
  table_row "$entry" name config keys outcome saved
  echo "== $name"
  e2e_workspace dialog
  if [ "$config" = too-large ]; then
    sed -i 's/^Video Mode=[^\r]*/Video Mode=20000 x 20000/' ogre.cfg
  fi
  before=$(md5sum ogre.cfg)
  start_windows_demo
  dialog=$(wait_for_window "$WINDOWS_DIALOG" 180) || fail "$name: no dialog: $(tail -n 20 err.txt)"
  wait_managed "$dialog"
  rows_filled
  # Each row that ogre.cfg has a choice for shows that choice.
  while IFS='|' read -r row value count fixed; do
    saved_value=$(tr -d '\r' <ogre.cfg | sed -n "s/^$row=//p")
    [ -z "$saved_value" ] || [ "$saved_value" = "$value" ] || [ "$config" = too-large ] ||
      fail "$name: row '$row' shows '$value', not the saved '$saved_value'"
  done <<<"$(shown_rows)"
  [ "$name" = "Enter accepts the saved choices" ] && import -window "$dialog" "$shots/dialog.png" 2>/dev/null
  case "$keys" in
    CLOSE)  wmctrl -i -c "$dialog" ;;
    TABS:*) # Wine maps a window a moment before it takes keys.
            set -- $keys
            xdotool windowactivate --sync "$dialog"; sleep 2
            xdotool key --delay 150 $(tabs_to "${1#TABS:}") "${@:2:$#-2}"
            press_until_gone "$dialog" "${@: -1}" ;;
    *)      press_until_gone "$dialog" "$keys" ;;
  esac
  if [ "$outcome" = accepted ]; then
    window=$(wait_for_window "OGRE Render Window" 120) || fail "$name: no render window: $(tail -n 20 err.txt)"
    wait_flying
    press_until_gone "$window" Escape
    expect_clean_exit "$name" $WINE_EXIT_LIMIT
    if [ "$config" = too-large ]; then
      mode=$(tr -d '\r' <ogre.cfg | sed -n 's/^Video Mode=//p')
      [ -n "$mode" ] && [ "$mode" != "20000 x 20000" ] || fail "$name: ogre.cfg holds Video Mode=$mode"
      grep -q "Video Mode|$mode|" <<<"$(shown_rows)" || fail "$name: the dialog did not show $mode"
      grep -q "Video Mode '20000 x 20000' cannot be used" Ogre.log || fail "$name: the replaced video mode is not in the log"
    else
      grep -qxF "$saved" <(tr -d '\r' <ogre.cfg) || fail "$name: ogre.cfg lacks '$saved': $(cat ogre.cfg)"
    fi
  else
    expect_clean_exit "$name" $WINE_EXIT_LIMIT
    grep -q "_createRenderWindow" Ogre.log && fail "$name: a render window was made"
    [ "$(md5sum ogre.cfg)" = "$before" ] || fail "$name: ogre.cfg changed"
  fi
done

echo "== sized to its rows at 96 and 144 DPI"
for dpi in 96 144; do
  set_dpi "$dpi"
  e2e_workspace "dialog-$dpi"
  start_windows_demo
  dialog=$(wait_for_window "$WINDOWS_DIALOG" 180) || fail "no dialog at $dpi DPI: $(tail -n 20 err.txt)"
  wait_managed "$dialog"
  sleep 1
  read -r width height <<<"$(size_of "$dialog")"
  eval "size_$dpi=\"$width $height\""
  import -window "$dialog" "$shots/dialog_$dpi.png" 2>/dev/null
  press_until_gone "$dialog" Escape
  expect_clean_exit "Escape at $dpi DPI" $WINE_EXIT_LIMIT
done
set_dpi 96
echo "96 DPI: $size_96; 144 DPI: $size_144"
read -r w96 h96 <<<"$size_96"
read -r w144 h144 <<<"$size_144"
awk -v a="$w96" -v b="$w144" -v c="$h96" -v d="$h144" \
  'BEGIN { exit !(b > 1.3 * a && b < 1.7 * a && d > 1.3 * c && d < 1.7 * c) }' ||
  fail "the dialog did not grow with the DPI setting: $size_96 at 96, $size_144 at 144"
echo "the Windows dialog answers as on Linux"
