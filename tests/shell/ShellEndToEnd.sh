#!/usr/bin/env bash
# The real programs under the test display: the configuration dialog's two
# answers, and a bad resources.cfg ending in the error box.
source "$VORLAN_HARNESS_DIR/e2e.sh"
blank_app="$1"

echo "== Cancel ends quietly, without a render window"
e2e_workspace shell-cancel
start_program
answer_dialog cancel
expect_exit 0 "Cancel" 30
grep -q "_createRenderWindow" Ogre.log && fail "a render window was created"
grep -q "exception" out.txt err.txt && fail "an error was reported"

echo "== Accept opens the render window, cleared to opaque black"
e2e_workspace shell-accept
start_program "$blank_app"
answer_dialog accept
expect_exit 0 "Accept" 60
grep -q '_createRenderWindow "OGRE Render Window", 800x600 windowed' Ogre.log || fail "no render window"
[ -f frame.png ] || fail "no frame saved"
[ "$(identify -format '%wx%h' frame.png)" = "800x600" ] || fail "frame is not 800x600"
[ "$(convert frame.png -alpha off -format '%[max]' info:)" = "0" ] || fail "frame is not all black"

echo "== A broken resources.cfg shows the error box; closing it ends with status 1"
e2e_workspace shell-bad-resources
rm resources.cfg
printf '[General]\nNoSuchArchive=media\n' > resources.cfg
before=$(md5sum resources.cfg)
start_program
box=$(wait_for_window "$ERROR_CAPTION") || fail "no error box"
grep -q "NoSuchArchive" err.txt || fail "the error text does not name the problem"
# The engine's report names the framework's file as the source tree does,
# and no folder of the machine that built the program.
grep -qF "at samples/include/ExampleApplication.cpp (line " err.txt ||
  fail "the error text does not name the file in the source tree: $(cat err.txt)"
grep -qF -e "$(cd "$VORLAN_HARNESS_DIR/.." && pwd)/" -e "$(dirname "$VORLAN_RUN_DIR")/" err.txt &&
  fail "the error text names the build machine's folders: $(cat err.txt)"
xdotool search --name "Rendering Settings" >/dev/null && fail "the dialog appeared before the error"
sleep 0.3
xdotool windowfocus --sync "$box" key Return
expect_exit 1 "the error box" 20
[ "$(md5sum resources.cfg)" = "$before" ] || fail "resources.cfg changed"

echo "== Without a display: the error on standard error, status 1"
e2e_workspace shell-no-display
env -u DISPLAY ./VorlanDemo >out.txt 2>err.txt; status=$?
[ $status -eq 1 ] || fail "exit status $status without a display"
grep -qF "$ERROR_CAPTION" err.txt || fail "no error on standard error"

echo "all shell end-to-end cases passed"
