#!/usr/bin/env bash
# A copy of the run directory in another folder flies on its own: the
# program loads the terrain plug-in of the copy, nothing from the build's
# run directory.
source "$VORLAN_HARNESS_DIR/e2e.sh"

echo "== A copied run directory flies from its new folder"
copy="$VORLAN_TEST_WORK_DIR/relocated-$$/run"
rm -rf "$(dirname "$copy")"; mkdir -p "$(dirname "$copy")"
cp -r "$VORLAN_RUN_DIR" "$copy"
cd "$copy" || fail "cannot enter $copy"
rm -f Ogre.log screenshot_*

start_program
answer_dialog accept
wait_flying
grep -qF "$copy/Plugin_TerrainSceneManager.so" "/proc/$pid/maps" ||
  fail "the terrain plug-in was not loaded from the copy"
grep -F "$VORLAN_RUN_DIR/" "/proc/$pid/maps" && fail "the program loaded files of the build's run directory"
window=$(wait_for_window "OGRE Render Window") || fail "no render window"
xdotool keydown --window "$window" w; sleep 0.5; xdotool keyup --window "$window" w
xdotool key --window "$window" Escape
expect_clean_exit "Escape"

echo "all relocation cases passed"
