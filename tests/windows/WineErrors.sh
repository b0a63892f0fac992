#!/usr/bin/env bash
# The Windows program under wine reports a bad file in the MessageBoxA box
# titled "An exception has occured!", its text naming the file (also on
# standard error); Return closes it and the program ends with status 1.
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$(dirname "$0")/wine.sh"

# name | when it fails: before the dialog, or after it is accepted | how the file is broken | text the error names
# One case of each class of the Linux table (tests/reliability/BadInput.sh).
cases=(
  "resources.cfg names a missing folder   | before | printf '[General]\nFileSystem=media/nowhere\n' | replace resources.cfg | media/nowhere"
  "terrain.cfg missing                    | after  | remove media/terrain/terrain.cfg                                       | terrain.cfg"
  "terrain world beyond single precision  | after  | terrain_keys PageWorldX=1e39 PageWorldZ=1e39                         | PageWorldX=1e+39"
  "ship texture claims 30000 x 30000      | after  | image_claiming dds 30000 30000 media/ship/vorlan_hull.dds            | vorlan_hull.dds claims 30000 x 30000"
  "particle quota of 300 million          | after  | edit media/ship/jet.particle 's/^\( *quota\).*/\1 300000000/'       | quota 300000000"
  "ship mesh without its last 100 bytes   | after  | head -c -100 \$VORLAN_RUN_DIR/media/ship/VLN-002.mesh | replace media/ship/VLN-002.mesh | VLN-002.mesh is cut short"
  "sky material of a gigabyte             | after  | sparse 1G media/general/sky.material                                 | sky.material holds 1073741824 bytes (1024.0 MiB)"
  "plugins.cfg is a folder                | before | folder plugins.cfg                                                   | plugins.cfg is a folder"
  "emitter velocity infinite              | after  | edit media/ship/jet.particle 's/^\( *velocity_max\).*/\1 inf/'      | jet.particle line 27: velocity_max inf is not a finite number"
  "overlay of 30000 nested elements       | after  | nested media/bootstrap/loading.overlay 30000                         | loading.overlay line 65: blocks nest deeper than 64 levels"
  "pass drawn a billion times             | after  | edit media/general/sky.material 's/^\( *\)lighting .*/&\n\1iteration 1000000000/' | sky.material line 36: iteration 1000000000"
  "ship mesh asks for 40 million vertices | after  | mesh_vertices media/ship/VLN-002.mesh 40000000                       | VLN-002.mesh asks for 40000000 vertices"
  "font file that is not a font           | after  | garbage media/bootstrap/DejaVuSans.ttf                               | DejaVuSans.ttf"
  "material variable used in its own value | after | variable_in_itself                                                   | sky.material line 58: variable \$a is used in its own value"
  "ship mesh bounds that are no box       | after  | mesh_bounds media/ship/VLN-002.mesh 1 1 1 -1 -1 -1 2                 | VLN-002.mesh gives bounds that are no box"
  "pass of 58 texture units               | after  | texture_units 58                                                     | sky.material line 60: pass has 58 texture_unit blocks, more than"
  "font of a reversed code-point range    | after  | edit media/bootstrap/loading.fontdef 's/^\( *code_points\).*/\1 126-33/' | loading.fontdef line 8: code_points 126-33: the range is reversed"
  "ship texture without its last 100 bytes | after | head -c -100 \$VORLAN_RUN_DIR/media/ship/vorlan_hull.dds | replace media/ship/vorlan_hull.dds | vorlan_hull.dds is cut short: it holds"
  "ship texture missing                   | after  | remove media/ship/vorlan_hull.dds                                    | The texture vorlan_hull.dds of the material Vorlan/Hull, which media/ship/vorlan.material defines, cannot be loaded: no resource folder holds it"
  "sky texture garbage                    | after  | garbage media/sky/morning_sky.dds                                    | The texture media/sky/morning_sky.dds of the material Examples/MorningSkyBox"
  "sky fragment shader that does not compile | after | edit media/general/sky.frag 's/void main/void main oops/' | The shader program Examples/MorningSkyBox/Fragment does not compile: its source is in media/general/sky.frag"
  "terrain.cfg: a key given twice         | after  | echo MaxHeight=900 | append media/terrain/terrain.cfg                 | the key MaxHeight is given twice, first on line 18"
  "material defined in two scripts        | after  | second_script media/general/sky.material media/sky/sky2.material 's/MorningSkyBox\//Other\//' | sky2.material line 29: the material Examples/MorningSkyBox is defined a second time; the first definition is in media/general/sky.material"
  # Read once the flight shows, with the input devices open: the box must
  # take the key all the same.
  "display font that is not a font        | after  | garbage media/general/DejaVuSans.ttf                                 | DejaVuSans.ttf"
)

for row in "${cases[@]}"; do
  table_row "$row" name phase breakage named
  echo "== $name"

  e2e_workspace "error"
  eval "$breakage"
  start_windows_demo
  [ "$phase" = after ] && answer_windows_dialog accept
  box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "$name: no error box: $(tail -n 20 err.txt)"; }
  [ "$phase" = before ] && window_shown "$WINDOWS_DIALOG" && fail "$name: the dialog showed before the error"
  grep -qaF "$named" err.txt || fail "$name: the error does not name '$named': $(cat err.txt)"
  wait_managed "$box"
  import -window root "$VORLAN_TEST_WORK_DIR/error_box.png" 2>/dev/null
  press_until_gone "$box" Return
  expect_exit 1 "the error box" $WINE_EXIT_LIMIT
  cd "$VORLAN_TEST_WORK_DIR" && rm -rf "error-$$"
done
# The same box once the flight shows, closed by a click on its button: wine
# centres the one button at the box's bottom, its height not quite the
# same in every version, so the click moves up until one lands on it.
echo "== display font that is not a font, the box closed by a click"
e2e_workspace "error"
garbage media/general/DejaVuSans.ttf
start_windows_demo
answer_windows_dialog accept
box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "no error box: $(tail -n 20 err.txt)"; }
wait_managed "$box"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
for from_bottom in 18 22 26 30 34 38; do
  xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - from_bottom)) click 1
  sleep 1
  xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break
done
xwininfo -id "$box" 2>/dev/null | grep -q IsViewable && fail "a click on its button did not close the box"
expect_exit 1 "the error box" $WINE_EXIT_LIMIT
cd "$VORLAN_TEST_WORK_DIR" && rm -rf "error-$$"

echo "the Windows program reports bad files in its error box"
