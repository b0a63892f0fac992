#!/usr/bin/env bash
# The real program against damaged files. Each case breaks one file of a
# fresh workspace and expects the error box, whose text (also on standard
# error) names the problem; closing it ends the program with status 1,
# without a crash or a sanitizer report, and every file is as before.
# An unknown archive type in resources.cfg and a missing display are cases
# of the shell's end-to-end test. Two damaged files do not end the program:
# a damaged ogre.cfg only loses the dialog's preselection, and the frame
# statistics overlay is optional.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

# name | when it fails: before the dialog, or after it is accepted | how the file is broken | text the error names
cases=(
  "resources.cfg missing                 | before | remove resources.cfg                                     | resources.cfg"
  "resources.cfg empty                   | after  | replace resources.cfg </dev/null                         | Bootstrap"
  "resources.cfg binary garbage          | before | garbage resources.cfg                                    | resources.cfg"
  "resources.cfg names a missing folder  | before | printf '[General]\nFileSystem=media/nowhere\n' | replace resources.cfg | media/nowhere"
  "plugins.cfg missing                   | before | remove plugins.cfg                                       | plugins.cfg"
  "plugins.cfg without a render system   | before | grep -v RenderSystem_ \$VORLAN_RUN_DIR/plugins.cfg | replace plugins.cfg | No render system"
  "ship mesh missing                     | after  | remove media/ship/VLN-002.mesh                           | VLN-002.mesh"
  "ship mesh cut short                   | after  | head -c 2000 \$VORLAN_RUN_DIR/media/ship/VLN-002.mesh | replace media/ship/VLN-002.mesh | VLN-002.mesh"
  "particle template missing             | after  | remove media/ship/jet.particle                           | JetEngineB"
  "particle script garbage               | after  | garbage media/ship/jet.particle                          | JetEngineB"
  "sky box material missing              | after  | remove media/general/sky.material                        | Examples/MorningSkyBox"
  "sky box material garbage              | after  | garbage media/general/sky.material                       | Examples/MorningSkyBox"
  "loading overlay missing               | after  | remove media/bootstrap/loading.overlay                   | loading overlay"
  "loading overlay garbage               | after  | garbage media/bootstrap/loading.overlay                  | loading overlay"
  "terrain.cfg missing                   | after  | remove media/terrain/terrain.cfg                         | terrain.cfg"
  "terrain.cfg garbage                   | after  | garbage media/terrain/terrain.cfg                        | terrain.cfg"
  "heightmap that is not an image        | after  | heightmap_not_an_image                                   | terrain_height.png"
)

heightmap_not_an_image() {
  sed 's/^Heightmap.image=.*/Heightmap.image=terrain_height.png/' "$VORLAN_RUN_DIR/media/terrain/terrain.cfg" |
    replace media/terrain/terrain.cfg
  echo "a heightmap, honest" >media/terrain/terrain_height.png
}

trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; echo "${s%"${s##*[![:space:]]}"}"; }

for row in "${cases[@]}"; do
  # The break command may hold a pipe: the first field and the last two are fixed.
  name=$(trim "${row%%|*}"); rest="${row#*|}"
  phase=$(trim "${rest%%|*}"); rest="${rest#*|}"
  named=$(trim "${rest##*|}"); breakage=$(trim "${rest%|*}")
  echo "== $name"

  e2e_workspace "bad-input"
  eval "$breakage"
  before=$(snapshot)

  start_program
  [ "$phase" = after ] && answer_dialog accept
  box=$(wait_for_window "An exception has occured!" 180) || { kill "$pid"; fail "$name: no error box: $(cat err.txt)"; }
  if [ "$phase" = before ]; then
    window_shown "Rendering Settings" && fail "$name: the dialog showed before the error"
    grep -q "_createRenderWindow" Ogre.log && fail "$name: a render window was made before the error"
  fi
  grep -qaF "An exception has occured!" err.txt || fail "$name: the error is not on standard error"
  grep -qaF "$named" err.txt || fail "$name: the error does not name '$named': $(cat err.txt)"
  sleep 0.3
  xdotool windowfocus --sync "$box" key Return
  expect_exit 1 "$name: the error box"
  no_sanitizer_report err.txt
  [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "$name: files changed"; }
  cd "$VORLAN_TEST_WORK_DIR" && rm -rf "bad-input-$$"
done

echo "== ogre.cfg garbage: the dialog still shows, the first render system chosen; Escape ends quietly"
e2e_workspace "bad-input"
garbage ogre.cfg
before=$(snapshot)
start_program
dialog=$(wait_for_window "Rendering Settings" 120) || fail "no configuration dialog: $(cat err.txt)"
sleep 0.5
window_shown "An exception has occured!" && fail "an error box beside the dialog"
press_keys "$dialog" Escape
expect_clean_exit "Escape"
[ "$(snapshot)" = "$before" ] || fail "files changed"

echo "== statistics overlay garbage: the statistics are optional (and hidden in the flight demo), so it flies"
e2e_workspace "bad-input"
garbage media/general/stats.overlay
before=$(snapshot)
start_program
answer_dialog accept
wait_flying
xdotool key w key Escape
expect_clean_exit "Escape"
[ "$(snapshot)" = "$before" ] || fail "files changed"

echo "all bad-input cases passed"
