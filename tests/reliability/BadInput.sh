#!/usr/bin/env bash
# The real program against damaged files: the error box for each broken
# file of the table in error-box.sh that fails before or after the dialog,
# then the cases that are no error box or need more than one step.
# An unknown archive type in resources.cfg and a missing display are cases
# of the shell's end-to-end test. Two damaged files do not end the program:
# a damaged ogre.cfg only loses the dialog's preselection, and the frame
# statistics overlay is optional. A saved video mode that no window can
# have is replaced in the dialog (Files.sh).
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"
source "$(dirname "$0")/error-box.sh"

limit_memory
error_box_cases linux before after

echo "== Ogre.log is a named pipe: the error box, before the engine would wait for a reader for ever"
e2e_workspace "bad-input"
fifo Ogre.log
start_program
box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "no error box: $(cat err.txt)"; }
grep -qaF "Ogre.log is a named pipe" err.txt || fail "the error does not name Ogre.log: $(cat err.txt)"
xdotool windowfocus --sync "$box" key Return
expect_exit 1 "the error box"
no_sanitizer_report err.txt

echo "== ogre.cfg garbage: the dialog still shows, the first render system chosen; Escape ends quietly"
e2e_workspace "bad-input"
garbage ogre.cfg
before=$(snapshot)
start_program
dialog=$(wait_for_window "Rendering Settings" 120) || fail "no configuration dialog: $(cat err.txt)"
sleep 0.5
window_shown "$ERROR_CAPTION" && fail "an error box beside the dialog"
press_keys "$dialog" Escape
expect_clean_exit "Escape"
[ "$(snapshot)" = "$before" ] || fail "files changed"

# Flies the workspace's program and ends it with Escape: a clean exit,
# every file as before.
fly_and_escape() {
  local before
  before=$(snapshot)
  start_program
  answer_dialog accept
  wait_flying
  xdotool key w key Escape
  expect_clean_exit "Escape"
  [ "$(snapshot)" = "$before" ] || fail "files changed"
}

echo "== statistics overlay garbage: the statistics are optional (and hidden in the flight demo), so it flies"
e2e_workspace "bad-input"
garbage media/general/stats.overlay
fly_and_escape

echo "== prepared terrain data that is not: one line in Ogre.log and on standard error, and it flies"
e2e_workspace "bad-input"
garbage media/terrain/terrain_height.prepared
fly_and_escape
refusal="terrain.cfg: the prepared data terrain_height.prepared is not prepared terrain data; the terrain is prepared from its heights"
[ "$(grep -caF "$refusal" Ogre.log)" = 1 ] || fail "Ogre.log does not tell the refusal once: $(grep -a prepared Ogre.log)"
[ "$(grep -caF "$refusal" err.txt)" = 1 ] || fail "standard error does not tell the refusal once: $(cat err.txt)"

echo "== terrain of the most tiles allowed (64 x 64 of 9 vertices): it flies, and Escape ends it cleanly"
e2e_workspace "bad-input"
terrain_keys TileSize=9
fly_and_escape

echo "== overlay templates and elements of the old form, each named once: accepted, it flies"
e2e_workspace "bad-input"
append media/bootstrap/loading.overlay <<'OVERLAY'
template container Panel(OldA) { }
template container Panel(OldB) : OldA { element TextArea(OldB/Text) { font_name Vorlan/LoadFont } }
template element TextArea(OldC) { font_name Vorlan/LoadFont }
OVERLAY
before=$(snapshot)
start_program
answer_dialog accept
wait_flying
xdotool key Escape
expect_clean_exit "Escape"
grep -q "defined a second time" Ogre.log err.txt && fail "an overlay template taken for another"
[ "$(snapshot)" = "$before" ] || fail "files changed"

echo "all bad-input cases passed"
