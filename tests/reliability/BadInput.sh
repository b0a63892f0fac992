#!/usr/bin/env bash
# The real program against damaged files. Each case breaks one file of a
# fresh workspace and expects the error box, whose text (also on standard
# error) names the problem; closing it ends the program with status 1,
# without a crash or a sanitizer report, and every file is as before.
# An unknown archive type in resources.cfg and a missing display are cases
# of the shell's end-to-end test. Two damaged files do not end the program:
# a damaged ogre.cfg only loses the dialog's preselection, and the frame
# statistics overlay is optional. A saved video mode that no window can
# have is replaced in the dialog (Files.sh).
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
  "jet sound missing                     | after  | remove media/ship/jet.wav                                | jet.wav"
  "jet sound garbage                     | after  | garbage media/ship/jet.wav                               | jet.wav"
  "particle template missing             | after  | remove media/ship/jet.particle                           | JetEngineB"
  "particle script garbage               | after  | garbage media/ship/jet.particle                          | JetEngineB"
  "sky box material missing              | after  | remove media/general/sky.material                        | Examples/MorningSkyBox"
  "sky box material garbage              | after  | garbage media/general/sky.material                       | Examples/MorningSkyBox"
  "loading overlay missing               | after  | remove media/bootstrap/loading.overlay                   | The overlay Core/LoadOverlay is defined by no script: the program needs it from loading.overlay"
  "loading overlay garbage               | after  | garbage media/bootstrap/loading.overlay                  | The overlay Core/LoadOverlay is defined by no script: the program needs it from media/bootstrap/loading.overlay"
  "terrain.cfg missing                   | after  | remove media/terrain/terrain.cfg                         | terrain.cfg"
  "terrain.cfg garbage                   | after  | garbage media/terrain/terrain.cfg                        | terrain.cfg"
  "heightmap that is not an image        | after  | heightmap_not_an_image                                   | terrain_height.png"
  # Hostile files: absurd numbers, false image headers, huge quotas, special
  # and endless files. Each would crash the program, hang it or let its
  # memory run away (see limit_memory) without its check.
  "terrain world beyond single precision  | after  | terrain_keys PageWorldX=1e39 PageWorldZ=1e39             | PageWorldX=1e+39"
  "terrain height finite but absurd       | after  | terrain_keys MaxHeight=1e30                              | MaxHeight=1e+30"
  "terrain.cfg: a key given twice        | after  | echo MaxHeight=900 | append media/terrain/terrain.cfg            | terrain.cfg line 21: the key MaxHeight is given twice, first on line 18"
  "terrain.cfg: an unknown PageSource     | after  | terrain_keys PageSource=Tiles                            | terrain.cfg line 9: PageSource=Tiles is unknown: the only page source is Heightmap"
  "terrain page too large                 | after  | terrain_keys PageSize=8193 Heightmap.raw.size=8193       | PageSize=8193"
  "terrain of 1024 x 1024 tiles           | after  | terrain_keys PageSize=2049 Heightmap.raw.size=2049 TileSize=3 | terrain.cfg line 14: TileSize=3 with PageSize=2049 makes 1024 x 1024 tiles, more than the 64 x 64 the terrain may have: TileSize must be at least 33"
  "terrain of 256 x 256 tiles             | after  | terrain_keys TileSize=3                                  | terrain.cfg line 14: TileSize=3 with PageSize=513 makes 256 x 256 tiles"
  "detail texture claims 60000 x 60000    | after  | image_claiming png 60000 60000 media/terrain/terrain_detail.png | 60000 x 60000"
  "ship texture claims 30000 x 30000      | after  | image_claiming dds 30000 30000 media/ship/vorlan_hull.dds | vorlan_hull.dds claims 30000 x 30000"
  "sky, a BMP, claims 50000 x 50000       | after  | image_claiming bmp 50000 50000 media/sky/morning_sky.dds | morning_sky.dds claims 50000 x 50000"
  "particle quota of 300 million          | after  | sed 's/^\( *quota *\).*/\1300000000/' \$VORLAN_RUN_DIR/media/ship/jet.particle | replace media/ship/jet.particle | quota 300000000"
  "ship mesh without its last 100 bytes   | after  | head -c -100 \$VORLAN_RUN_DIR/media/ship/VLN-002.mesh | replace media/ship/VLN-002.mesh | VLN-002.mesh is cut short"
  "resources.cfg is a named pipe          | before | fifo resources.cfg                                       | resources.cfg is a named pipe"
  "ogre.cfg is a named pipe               | before | fifo ogre.cfg                                            | ogre.cfg is a named pipe"
  "plugins.cfg is a folder                | before | folder plugins.cfg                                       | plugins.cfg is a folder"
  "ship texture without its last 100 bytes | after | head -c -100 \$VORLAN_RUN_DIR/media/ship/vorlan_hull.dds | replace media/ship/vorlan_hull.dds | vorlan_hull.dds is cut short: it holds"
  "sky cube map cut to 300000 bytes       | after  | head -c 300000 \$VORLAN_RUN_DIR/media/sky/morning_sky.dds | replace media/sky/morning_sky.dds | morning_sky.dds is cut short: it holds 300000 bytes"
  "sky fragment shader that does not compile | after | edit media/general/sky.frag 's/void main/void main oops/' | The shader program Examples/MorningSkyBox/Fragment does not compile: its source is in media/general/sky.frag"
  "sky vertex shader that does not compile | after | edit media/general/sky.vert 's/;\$//' | The shader program Examples/MorningSkyBox/Vertex does not compile: its source is in media/general/sky.vert"
  "ship mesh is a named pipe              | after  | fifo media/ship/VLN-002.mesh                             | VLN-002.mesh is a named pipe"
  "particle script is a named pipe        | after  | fifo media/ship/jet.particle                             | jet.particle is a named pipe"
  "heightmap is a named pipe              | after  | fifo media/terrain/terrain_height.raw                    | terrain_height.raw is a named pipe"
  "ship mesh is endless (/dev/zero)       | after  | endless media/ship/VLN-002.mesh                          | VLN-002.mesh is a character device"
  "overlay font is endless (/dev/urandom) | after  | endless media/bootstrap/loading.fontdef /dev/urandom     | loading.fontdef is a character device"
  "sky material of a gigabyte             | after  | sparse 1G media/general/sky.material                     | sky.material holds 1073741824 bytes (1024.0 MiB)"
  "resources.cfg path of 30000 characters | before | long_path                                                | cannot be used: File name too long"
  # Script values the engine asserts on, or that multiply its work: each
  # named with its file and line.
  "particle width not a number            | after  | edit media/ship/jet.particle 's/^\( *particle_width\).*/\1 nan/'   | jet.particle line 10: particle_width nan is not a finite number"
  "particle height negative               | after  | edit media/ship/jet.particle 's/^\( *particle_height\).*/\1 -6.5/' | jet.particle line 11: particle_height -6.5: must be from 0"
  "emitter time to live negative          | after  | edit media/ship/jet.particle 's/^\( *time_to_live_min\).*/\1 -1/' | jet.particle line 24: time_to_live_min -1: must be from 0"
  "emitter velocity infinite              | after  | edit media/ship/jet.particle 's/^\( *velocity_max\).*/\1 inf/'    | jet.particle line 27: velocity_max inf is not a finite number"
  "emitter angle not a number             | after  | edit media/ship/jet.particle 's/^\( *angle\).*/\1 NaN/'           | jet.particle line 22: angle NaN is not a finite number"
  "affector rate not a number             | after  | edit media/ship/jet.particle 's/^\( *rate\).*/\1 -nan/'           | jet.particle line 58: rate -nan is not a finite number"
  "material number beyond single precision | after | edit media/general/sky.material 's/^\( *\)lighting .*/&\n\1point_size 1e39/' | sky.material line 36: point_size 1e39 is not a finite number"
  "overlay element left not a number      | after  | edit media/bootstrap/loading.overlay 's/^\( *left\) *-240/\1 nan/' | loading.overlay line 14: left nan is not a finite number"
  "overlay z-order beyond the engine's    | after  | edit media/bootstrap/loading.overlay 's/zorder 600/zorder 651/'    | loading.overlay line 7: zorder 651: must be from 0 to 650"
  "panel tiling without its tiles         | after  | edit media/bootstrap/loading.overlay 's/^\( *\)left *-240/&\n\1tiling 0/' | loading.overlay line 15: tiling needs 3 values, not 1"
  "overlay of 30000 nested elements       | after  | nested media/bootstrap/loading.overlay 30000                   | loading.overlay line 65: blocks nest deeper than 64 levels"
  "pass drawn a billion times             | after  | edit media/general/sky.material 's/^\( *\)lighting .*/&\n\1iteration 1000000000/' | sky.material line 36: iteration 1000000000: must be from 1 to 64"
  "animated texture of 100 million frames | after  | edit media/bootstrap/loading.material '17s/texture .*/anim_texture white.png 100000000 1/' | loading.material line 17: anim_texture of 100000000 frames"
  "font of 5000 points                    | after  | edit media/bootstrap/loading.fontdef 's/^\( *size\).*/\1 5000/' | loading.fontdef line 6: size 5000: must be above 0 and at most 96"
  "font at 30000 dots per inch            | after  | edit media/bootstrap/loading.fontdef 's/^\( *resolution\).*/\1 30000/' | loading.fontdef line 7: resolution 30000: must be from 1 to 192"
  "font over the whole of Unicode         | after  | edit media/bootstrap/loading.fontdef 's/^\( *code_points\).*/\1 0-1114111/' | loading.fontdef line 8: code_points 0-1114111 bring the font to 1114112 characters"
  "font too small to show a glyph         | after  | edit media/bootstrap/loading.fontdef 's/^\( *size\).*/\1 0.01/' | loading.fontdef line 6: font Vorlan/LoadFont: size 0.01 at resolution 96"
  "ship mesh asks for 40 million vertices  | after  | mesh_vertices media/ship/VLN-002.mesh 40000000                | VLN-002.mesh asks for 40000000 vertices"
  # Mesh values the engine asserts on, and counts in other chunks.
  "ship mesh bounds that are no box       | after  | mesh_bounds media/ship/VLN-002.mesh 1 1 1 -1 -1 -1 2           | VLN-002.mesh gives bounds that are no box"
  "ship mesh detail in a buffer not read  | after  | mesh_detail_level media/ship/VLN-002.mesh 7 0                  | level 1 uses the buffer of level 7, which is no generated level before it"
  # Script values beyond single precision, variables and imports without
  # end, inheritance that multiplies a script, text the engine cannot take.
  "emitter's hole nothing in single precision | after | edit media/ship/jet.particle '18s/emitter Point/emitter Ring/; 19s/{/{ inner_width 1e-320/' | jet.particle line 19: inner_width 1e-320: must be above 0 and below 1"
  "material variable used in its own value | after  | variable_in_itself                                             | sky.material line 58: variable \$a is used in its own value"
  "material variables doubling 30 times   | after  | variables_doubling                                             | sky.material line 89: variables used up to here expand to more than 65536 words"
  "material importing itself              | after  | edit media/general/sky.material '1s/^/import * from \"sky.material\"\n/' | sky.material line 1: the import of sky.material comes back to a script importing it"
  "materials doubling through two bases   | after  | bases_doubling                                                 | sky.material line 71: objects inherit so much that the script grows beyond 524288 words"
  "text area without a font, copied       | after  | text_area_copied                                               | loading.overlay line 81: text area TextArea(Plate/Text) gives no font_name"
  "GLSL program given a parameter by index | after | edit media/general/sky.material 's/param_named faces int 0/param_indexed 0 float4 1 2 3 4/' | sky.material line 25: param_indexed: the program Examples/MorningSkyBox/Fragment is in GLSL"
  "particle system going on after its block | after | block_before_the_end                                         | jet.particle line 62: the block opened here does not end its statement particle_system"
  "caption that is not UTF-8              | after  | edit media/bootstrap/loading.overlay 's/\"Loading...\"/\"Load\\xff\\xfeing\"/' | loading.overlay line 30: caption Load??ing is not UTF-8 text"
  # Work without a bound: more texture units than the renderer binds (it
  # crashed at the first frame), passes and techniques, and chains of
  # inheritance whose memory grows with the square of their length.
  "pass of 58 texture units               | after  | texture_units 58                                               | sky.material line 60: pass has 58 texture_unit blocks, more than"
  "technique of 40 passes                 | after  | passes 40                                                      | sky.material line 58: technique has 40 pass blocks, more than 16"
  "overlay templates 400 deep             | after  | template_chain 400                                             | loading.overlay line 112: Chain33 inherits through more than 32 levels"
  "materials 100 deep                     | after  | material_chain 100                                             | sky.material line 89: Chain33 inherits through more than 32 levels"
  "particle systems 100 deep              | after  | particle_chain 100                                             | jet.particle line 94: Chain33 inherits through more than 32 levels"
  "font of a reversed code-point range    | after  | edit media/bootstrap/loading.fontdef 's/^\( *code_points\).*/\1 126-33/' | loading.fontdef line 8: code_points 126-33: the range is reversed"
  # Every texture of the demo's media: missing or not an image, it is
  # named with its material, never drawn blank.
  "ship texture missing                   | after  | remove media/ship/vorlan_hull.dds                        | The texture vorlan_hull.dds of the material Vorlan/Hull, which media/ship/vorlan.material defines, cannot be loaded: no resource folder holds it"
  "ship texture garbage                   | after  | garbage media/ship/vorlan_hull.dds                       | The texture media/ship/vorlan_hull.dds of the material Vorlan/Hull"
  "canopy texture garbage                 | after  | garbage media/ship/vorlan_canopy.dds                     | The texture media/ship/vorlan_canopy.dds of the material Vorlan/Canopy"
  "sky texture missing                    | after  | remove media/sky/morning_sky.dds                         | The texture morning_sky.dds of the material Examples/MorningSkyBox, which media/general/sky.material defines, cannot be loaded: no resource folder holds it"
  "sky texture garbage                    | after  | garbage media/sky/morning_sky.dds                        | The texture media/sky/morning_sky.dds of the material Examples/MorningSkyBox"
  "nozzle glow texture missing            | after  | remove media/ship/jet_flame.dds                          | The texture jet_flame.dds of the material Vorlan/EngineGlow"
  "loading screen texture garbage         | after  | garbage media/bootstrap/white.png                        | The texture media/bootstrap/white.png of the material Vorlan/"
  # Old overlay forms are named by the name in their parentheses.
  "overlay template defined twice, old form | after | printf 'template container Panel(Twice) { }\ntemplate container Panel(Twice) { }\n' | append media/bootstrap/loading.overlay | loading.overlay line 80: the overlay template Twice is defined a second time in this script, first on line 79"
  # Faults found inside the engine, whose own message names no file.
  "font file that is not a font           | after  | garbage media/bootstrap/DejaVuSans.ttf                         | The Font Vorlan/LoadFont that media/bootstrap/loading.fontdef defines could not be loaded from media/bootstrap/DejaVuSans.ttf."
  "zip entry of a gigabyte                | after  | zip_entry bomb.material 1024                                   | archive.zip: bomb.material holds 1073741824 bytes (1024.0 MiB), more than the 1048576 bytes (1.0 MiB) allowed"
  "emitter of a type there is not         | after  | edit media/ship/jet.particle '18s/emitter Point/emitter Nowhere/' | The script being read was media/ship/jet.particle"
  # A name the program asks for that no script defines: the name and the
  # script expected to define it.
  "loading bar element missing            | after  | edit media/bootstrap/loading.overlay 's/Core.LoadPanel.Comment/Core\/Other/' | The overlay element Core/LoadPanel/Comment is defined by no script: the program needs it from media/bootstrap/loading.overlay"
  # A name defined twice: both scripts, the second with its line (of two
  # scripts in one folder, either may be read first).
  "material defined in two scripts        | after  | second_script media/general/sky.material media/sky/sky2.material 's/MorningSkyBox\//Other\//' | sky2.material line 29: the material Examples/MorningSkyBox is defined a second time; the first definition is in media/general/sky.material"
  "overlay defined in two scripts         | after  | second_script media/bootstrap/loading.overlay media/general/load2.overlay 's/Core.LoadPanel/Other/' | load2.overlay line 5: the overlay Core/LoadOverlay is defined a second time; the first definition is in media/bootstrap/loading.overlay"
  "overlay element defined in two scripts | after  | second_script media/bootstrap/loading.overlay media/general/load2.overlay 's/Core.LoadOverlay/Other/' | load2.overlay line 9: the overlay element Core/LoadPanel is defined a second time; the first definition is in media/bootstrap/loading.overlay"
  "particle system defined in two scripts | after  | second_script media/ship/jet.particle media/ship/jet2.particle '' | line 7: the particle_system JetEngineB is defined a second time; the first definition is in media/ship/jet"
  "material defined twice in one script   | after  | sed -n '/^material/,\$p' \$VORLAN_RUN_DIR/media/general/sky.material | append media/general/sky.material | sky.material line 56: the material Examples/MorningSkyBox is defined a second time in this script, first on line 29"
  # A bad line of plugins.cfg or resources.cfg: the file and its line.
  "plugins.cfg: a library that is no plug-in | before | first_line plugins.cfg Plugin=/lib/x86_64-linux-gnu/libz.so.1 | plugins.cfg line 1: Plugin=/lib/x86_64-linux-gnu/libz.so.1: the library is no engine plug-in"
  "plugins.cfg: a library that is not there | before | first_line plugins.cfg Plugin=/nowhere/Plugin_Gone      | plugins.cfg line 1: Plugin=/nowhere/Plugin_Gone: the plug-in cannot be loaded"
  "plugins.cfg: the program itself        | before | ln -s VorlanDemo self.so; first_line plugins.cfg Plugin=./self.so | plugins.cfg line 1: Plugin=./self.so: the plug-in cannot be loaded"
  "plugins.cfg: a plug-in listed twice    | before | first_line plugins.cfg Plugin=Plugin_TerrainSceneManager.so | Plugin=Plugin_TerrainSceneManager.so: the plug-in is listed twice, first on line 1"
  "resources.cfg: a location listed twice | before | first_line resources.cfg '[General]' FileSystem=media/sky/ | FileSystem=media/sky: the location is listed twice in group General, first on line 2"
  "resources.cfg: an unknown archive type | before | first_line resources.cfg '[General]' Zap=media/sky  | resources.cfg line 2: Zap=media/sky: there is no archive type Zap"
)

long_path() {
  { echo "[General]"; printf 'FileSystem=media/%030000d\n' 0; } | replace resources.cfg
}

heightmap_not_an_image() {
  sed 's/^Heightmap.image=.*/Heightmap.image=terrain_height.png/' "$VORLAN_RUN_DIR/media/terrain/terrain.cfg" |
    replace media/terrain/terrain.cfg
  echo "a heightmap, honest" >media/terrain/terrain_height.png
}

limit_memory
screen_width=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x.*/\1/p')

for row in "${cases[@]}"; do
  table_row "$row" name phase breakage named
  echo "== $name"

  e2e_workspace "bad-input"
  eval "$breakage"
  before=$(snapshot)

  start_program
  [ "$phase" = after ] && answer_dialog accept
  box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "$name: no error box: $(cat err.txt)"; }
  if [ "$phase" = before ]; then
    window_shown "Rendering Settings" && fail "$name: the dialog showed before the error"
    grep -q "_createRenderWindow" Ogre.log && fail "$name: a render window was made before the error"
  fi
  grep -qaF "$ERROR_CAPTION" err.txt || fail "$name: the error is not on standard error"
  grep -qaF "$named" err.txt || fail "$name: the error does not name '$named': $(head -c 2000 err.txt)"
  # GTK draws nothing in a window wider than the X server allows.
  width=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  [ "${width:-0}" -le "$screen_width" ] || fail "$name: the error box is $width pixels wide, wider than the screen"
  sleep 0.3
  xdotool windowfocus --sync "$box" key Return
  expect_exit 1 "$name: the error box"
  no_sanitizer_report err.txt
  [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "$name: files changed"; }
  cd "$VORLAN_TEST_WORK_DIR" && rm -rf "bad-input-$$"
done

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
