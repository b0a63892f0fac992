#!/usr/bin/env bash
# An error while the flight window has the input devices: the error box
# must take the keyboard and the mouse, as any box before the flight does.
# Each case breaks one file that is read only once the flight shows, and
# closes the box the way its row says: with Return or Escape, or with a
# click on its button. The program then ends with status 1, every file as before.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

# The box's button sits at its bottom-right corner; the distances are those
# of the button's middle from the right and bottom edges.
BOX_BUTTON_FROM_RIGHT=40
BOX_BUTTON_FROM_BOTTOM=25

# The flight's display and statistics share one font, first read when the
# display first shows.
# name | how the file is broken | how the box is closed | text the error names
cases=(
  "display font that is not a font, Return | garbage media/general/DejaVuSans.ttf | Return | DejaVuSans.ttf"
  "display font that is not a font, click  | garbage media/general/DejaVuSans.ttf | click  | DejaVuSans.ttf"
  "display font that is not a font, Escape | garbage media/general/DejaVuSans.ttf | Escape | DejaVuSans.ttf"
)

for row in "${cases[@]}"; do
  table_row "$row" name breakage closing named
  echo "== $name"

  e2e_workspace "error-box"
  eval "$breakage"
  before=$(snapshot)

  start_program
  answer_dialog accept
  box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "$name: no error box: $(cat err.txt)"; }
  grep -q "Initializing OIS" Ogre.log || fail "$name: the error came before the input devices were open"
  grep -qaF "$named" err.txt || fail "$name: the error does not name '$named': $(head -c 2000 err.txt)"
  wait_managed "$box"
  sleep 0.3
  case "$closing" in
    Return|Escape) xdotool windowfocus --sync "$box" key "$closing" ;;
    click)
      eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
      xdotool mousemove --window "$box" $((WIDTH - BOX_BUTTON_FROM_RIGHT)) $((HEIGHT - BOX_BUTTON_FROM_BOTTOM)) click 1
      ;;
  esac
  expect_exit 1 "$name: the error box" 20
  no_sanitizer_report err.txt
  [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "$name: files changed"; }
  cd "$VORLAN_TEST_WORK_DIR" && rm -rf "error-box-$$"
done

echo "every error box closed with a key and with a click"
