# The error box a broken file brings up, on every platform the program
# runs on: one table of cases and the loop that runs them. Source it after
# harness/e2e.sh and reliability.sh, and for wine after tests/windows/wine.sh;
# then error_box_cases PLATFORM PHASE... runs the rows of that platform
# and those phases.
#
# Each case breaks one file of a fresh workspace and expects the error box,
# whose text (also on standard error) names the problem; closing it ends
# the program with status 1. On Linux (the sanitized build runs the same
# tests) nothing is left behind either: no sanitizer report, every file as
# before.

# Columns:
#   platforms  linux (the program built here), wine (the Windows program)
#   phase      when it fails: before the dialog, after it is accepted, or
#              in flight (once the flight shows, with the input devices
#              open: the box must take the keyboard and the mouse all the
#              same)
#   closed by  Return, Escape, or a click on the box's button
#   breakage   how the file is broken (it may name files for the program's
#              command line in demo_arguments)
#   named      text the error names
#
# name | platforms | phase | closed by | breakage | named
error_box_table=(
  "resources.cfg missing                    | linux      | before | Return | remove resources.cfg                                     | resources.cfg"
  "resources.cfg empty                      | linux      | after  | Return | replace resources.cfg </dev/null                         | Bootstrap"
  "resources.cfg binary garbage             | linux      | before | Return | garbage resources.cfg                                    | resources.cfg"
  "resources.cfg names a missing folder     | linux wine | before | Return | printf '[General]\nFileSystem=media/nowhere\n' | replace resources.cfg | media/nowhere"
  "plugins.cfg missing                      | linux      | before | Return | remove plugins.cfg                                       | plugins.cfg"
  "plugins.cfg without a render system      | linux      | before | Return | grep -v RenderSystem_ \$VORLAN_RUN_DIR/plugins.cfg | replace plugins.cfg | No render system"
  "ship mesh missing                        | linux      | after  | Return | remove media/ship/VLN-002.mesh                           | VLN-002.mesh"
  "ship mesh cut short                      | linux      | after  | Return | head -c 2000 \$VORLAN_RUN_DIR/media/ship/VLN-002.mesh | replace media/ship/VLN-002.mesh | VLN-002.mesh"
  "jet sound missing                        | linux      | after  | Return | remove media/ship/jet.wav                                | jet.wav"
  "jet sound garbage                        | linux      | after  | Return | garbage media/ship/jet.wav                               | jet.wav"
  "particle template missing                | linux      | after  | Return | remove media/ship/jet.particle                           | JetEngineB"
  "particle script garbage                  | linux      | after  | Return | garbage media/ship/jet.particle                          | JetEngineB"
  "sky box material missing                 | linux      | after  | Return | remove media/general/sky.material                        | Examples/MorningSkyBox"
  "sky box material garbage                 | linux      | after  | Return | garbage media/general/sky.material                       | Examples/MorningSkyBox"
  "loading overlay missing                  | linux      | after  | Return | remove media/bootstrap/loading.overlay                   | The overlay Core/LoadOverlay is defined by no script: the program needs it from loading.overlay"
  "loading overlay garbage                  | linux      | after  | Return | garbage media/bootstrap/loading.overlay                  | The overlay Core/LoadOverlay is defined by no script: the program needs it from media/bootstrap/loading.overlay"
  "terrain.cfg missing                      | linux wine | after  | Return | remove media/terrain/terrain.cfg                         | terrain.cfg"
  "terrain.cfg garbage                      | linux      | after  | Return | garbage media/terrain/terrain.cfg                        | terrain.cfg"
  "heightmap that is not an image           | linux      | after  | Return | heightmap_not_an_image                                   | terrain_height.png"
  # Hostile files: absurd numbers, false image headers, huge quotas, special
  # and endless files. Each would crash the program, hang it or let its
  # memory run away (see limit_memory) without its check.
  "terrain world beyond single precision    | linux wine | after  | Return | terrain_keys PageWorldX=1e39 PageWorldZ=1e39             | PageWorldX=1e+39"
  "terrain height finite but absurd         | linux      | after  | Return | terrain_keys MaxHeight=1e30                              | MaxHeight=1e+30"
  "terrain.cfg: a key given twice           | linux wine | after  | Return | echo MaxHeight=900 | append media/terrain/terrain.cfg            | terrain.cfg line 21: the key MaxHeight is given twice, first on line 18"
  "terrain.cfg: an unknown PageSource       | linux      | after  | Return | terrain_keys PageSource=Tiles                            | terrain.cfg line 9: PageSource=Tiles is unknown: the only page source is Heightmap"
  "terrain page too large                   | linux      | after  | Return | terrain_keys PageSize=8193 Heightmap.raw.size=8193       | PageSize=8193"
  "terrain of 1024 x 1024 tiles             | linux      | after  | Return | terrain_keys PageSize=2049 Heightmap.raw.size=2049 TileSize=3 | terrain.cfg line 14: TileSize=3 with PageSize=2049 makes 1024 x 1024 tiles, more than the 64 x 64 the terrain may have: TileSize must be at least 33"
  "terrain of 256 x 256 tiles               | linux      | after  | Return | terrain_keys TileSize=3                                  | terrain.cfg line 14: TileSize=3 with PageSize=513 makes 256 x 256 tiles"
  "detail texture claims 60000 x 60000      | linux      | after  | Return | image_claiming png 60000 60000 media/terrain/terrain_detail.png | 60000 x 60000"
  "ship texture claims 30000 x 30000        | linux wine | after  | Return | image_claiming dds 30000 30000 media/ship/vorlan_hull.dds | vorlan_hull.dds claims 30000 x 30000"
  "sky, a BMP, claims 50000 x 50000         | linux      | after  | Return | image_claiming bmp 50000 50000 media/sky/morning_sky.dds | morning_sky.dds claims 50000 x 50000"
  "particle quota of 300 million            | linux wine | after  | Return | sed 's/^\( *quota *\).*/\1300000000/' \$VORLAN_RUN_DIR/media/ship/jet.particle | replace media/ship/jet.particle | quota 300000000"
  "ship mesh without its last 100 bytes     | linux wine | after  | Return | head -c -100 \$VORLAN_RUN_DIR/media/ship/VLN-002.mesh | replace media/ship/VLN-002.mesh | VLN-002.mesh is cut short"
  "resources.cfg is a named pipe            | linux      | before | Return | fifo resources.cfg                                       | resources.cfg is a named pipe"
  "ogre.cfg is a named pipe                 | linux      | before | Return | fifo ogre.cfg                                            | ogre.cfg is a named pipe"
  "plugins.cfg is a folder                  | linux wine | before | Return | folder plugins.cfg                                       | plugins.cfg is a folder"
  "ship texture without its last 100 bytes  | linux wine | after  | Return | head -c -100 \$VORLAN_RUN_DIR/media/ship/vorlan_hull.dds | replace media/ship/vorlan_hull.dds | vorlan_hull.dds is cut short: it holds"
  "sky cube map cut to 300000 bytes         | linux      | after  | Return | head -c 300000 \$VORLAN_RUN_DIR/media/sky/morning_sky.dds | replace media/sky/morning_sky.dds | morning_sky.dds is cut short: it holds 300000 bytes"
  "sky fragment shader that does not compile | linux wine | after  | Return | edit media/general/sky.frag 's/void main/void main oops/' | The shader program Examples/MorningSkyBox/Fragment does not compile: its source is in media/general/sky.frag"
  "sky vertex shader that does not compile  | linux      | after  | Return | edit media/general/sky.vert 's/;\$//' | The shader program Examples/MorningSkyBox/Vertex does not compile: its source is in media/general/sky.vert"
  "ship mesh is a named pipe                | linux      | after  | Return | fifo media/ship/VLN-002.mesh                             | VLN-002.mesh is a named pipe"
  "particle script is a named pipe          | linux      | after  | Return | fifo media/ship/jet.particle                             | jet.particle is a named pipe"
  "heightmap is a named pipe                | linux      | after  | Return | fifo media/terrain/terrain_height.raw                    | terrain_height.raw is a named pipe"
  "ship mesh is endless (/dev/zero)         | linux      | after  | Return | endless media/ship/VLN-002.mesh                          | VLN-002.mesh is a character device"
  "overlay font is endless (/dev/urandom)   | linux      | after  | Return | endless media/bootstrap/loading.fontdef /dev/urandom     | loading.fontdef is a character device"
  "sky material of a gigabyte               | linux wine | after  | Return | sparse 1G media/general/sky.material                     | sky.material holds 1073741824 bytes (1024.0 MiB)"
  "resources.cfg path of 30000 characters   | linux      | before | Return | long_path                                                | cannot be used: File name too long"
  # Script values the engine asserts on, or that multiply its work: each
  # named with its file and line.
  "particle width not a number              | linux      | after  | Return | edit media/ship/jet.particle 's/^\( *particle_width\).*/\1 nan/'   | jet.particle line 10: particle_width nan is not a finite number"
  "particle height negative                 | linux      | after  | Return | edit media/ship/jet.particle 's/^\( *particle_height\).*/\1 -6.5/' | jet.particle line 11: particle_height -6.5: must be from 0"
  "emitter time to live negative            | linux      | after  | Return | edit media/ship/jet.particle 's/^\( *time_to_live_min\).*/\1 -1/' | jet.particle line 24: time_to_live_min -1: must be from 0"
  "emitter velocity infinite                | linux wine | after  | Return | edit media/ship/jet.particle 's/^\( *velocity_max\).*/\1 inf/'    | jet.particle line 27: velocity_max inf is not a finite number"
  "emitter angle not a number               | linux      | after  | Return | edit media/ship/jet.particle 's/^\( *angle\).*/\1 NaN/'           | jet.particle line 22: angle NaN is not a finite number"
  "affector rate not a number               | linux      | after  | Return | edit media/ship/jet.particle 's/^\( *rate\).*/\1 -nan/'           | jet.particle line 58: rate -nan is not a finite number"
  "material number beyond single precision  | linux      | after  | Return | edit media/general/sky.material 's/^\( *\)lighting .*/&\n\1point_size 1e39/' | sky.material line 36: point_size 1e39 is not a finite number"
  "overlay element left not a number        | linux      | after  | Return | edit media/bootstrap/loading.overlay 's/^\( *left\) *-240/\1 nan/' | loading.overlay line 14: left nan is not a finite number"
  "overlay z-order beyond the engine's      | linux      | after  | Return | edit media/bootstrap/loading.overlay 's/zorder 600/zorder 651/'    | loading.overlay line 7: zorder 651: must be from 0 to 650"
  "panel tiling without its tiles           | linux      | after  | Return | edit media/bootstrap/loading.overlay 's/^\( *\)left *-240/&\n\1tiling 0/' | loading.overlay line 15: tiling needs 3 values, not 1"
  "overlay of 30000 nested elements         | linux wine | after  | Return | nested media/bootstrap/loading.overlay 30000                   | loading.overlay line 65: blocks nest deeper than 64 levels"
  "pass drawn a billion times               | linux wine | after  | Return | edit media/general/sky.material 's/^\( *\)lighting .*/&\n\1iteration 1000000000/' | sky.material line 36: iteration 1000000000: must be from 1 to 64"
  "animated texture of 100 million frames   | linux      | after  | Return | edit media/bootstrap/loading.material '17s/texture .*/anim_texture white.png 100000000 1/' | loading.material line 17: anim_texture of 100000000 frames"
  "font of 5000 points                      | linux      | after  | Return | edit media/bootstrap/loading.fontdef 's/^\( *size\).*/\1 5000/' | loading.fontdef line 6: size 5000: must be above 0 and at most 96"
  "font at 30000 dots per inch              | linux      | after  | Return | edit media/bootstrap/loading.fontdef 's/^\( *resolution\).*/\1 30000/' | loading.fontdef line 7: resolution 30000: must be from 1 to 192"
  "font over the whole of Unicode           | linux      | after  | Return | edit media/bootstrap/loading.fontdef 's/^\( *code_points\).*/\1 0-1114111/' | loading.fontdef line 8: code_points 0-1114111 bring the font to 1114112 characters"
  "font too small to show a glyph           | linux      | after  | Return | edit media/bootstrap/loading.fontdef 's/^\( *size\).*/\1 0.01/' | loading.fontdef line 6: font Vorlan/LoadFont: size 0.01 at resolution 96"
  "ship mesh asks for 40 million vertices   | linux wine | after  | Return | mesh_vertices media/ship/VLN-002.mesh 40000000                | VLN-002.mesh asks for 40000000 vertices"
  # Mesh values the engine asserts on, and counts in other chunks.
  "ship mesh bounds that are no box         | linux wine | after  | Return | mesh_bounds media/ship/VLN-002.mesh 1 1 1 -1 -1 -1 2           | VLN-002.mesh gives bounds that are no box"
  "ship mesh detail in a buffer not read    | linux      | after  | Return | mesh_detail_level media/ship/VLN-002.mesh 7 0                  | level 1 uses the buffer of level 7, which is no generated level before it"
  # Script values beyond single precision, variables and imports without
  # end, inheritance that multiplies a script, text the engine cannot take.
  "emitter's hole nothing in single precision | linux      | after  | Return | edit media/ship/jet.particle '18s/emitter Point/emitter Ring/; 19s/{/{ inner_width 1e-320/' | jet.particle line 19: inner_width 1e-320: must be above 0 and below 1"
  "material variable used in its own value  | linux wine | after  | Return | variable_in_itself                                             | sky.material line 58: variable \$a is used in its own value"
  "material variables doubling 30 times     | linux      | after  | Return | variables_doubling                                             | sky.material line 89: variables used up to here expand to more than 65536 words"
  "material importing itself                | linux      | after  | Return | edit media/general/sky.material '1s/^/import * from \"sky.material\"\n/' | sky.material line 1: the import of sky.material comes back to a script importing it"
  "materials doubling through two bases     | linux      | after  | Return | bases_doubling                                                 | sky.material line 71: objects inherit so much that the script grows beyond 524288 words"
  "text area without a font, copied         | linux      | after  | Return | text_area_copied                                               | loading.overlay line 81: text area TextArea(Plate/Text) gives no font_name"
  "GLSL program given a parameter by index  | linux      | after  | Return | edit media/general/sky.material 's/param_named faces int 0/param_indexed 0 float4 1 2 3 4/' | sky.material line 25: param_indexed: the program Examples/MorningSkyBox/Fragment is in GLSL"
  "particle system going on after its block | linux      | after  | Return | block_before_the_end                                         | jet.particle line 62: the block opened here does not end its statement particle_system"
  "caption that is not UTF-8                | linux      | after  | Return | edit media/bootstrap/loading.overlay 's/\"Loading...\"/\"Load\\xff\\xfeing\"/' | loading.overlay line 30: caption Load??ing is not UTF-8 text"
  # Work without a bound: more texture units than the renderer binds (it
  # crashed at the first frame), passes and techniques, and chains of
  # inheritance whose memory grows with the square of their length.
  "pass of 58 texture units                 | linux wine | after  | Return | texture_units 58                                               | sky.material line 60: pass has 58 texture_unit blocks, more than"
  "technique of 40 passes                   | linux      | after  | Return | passes 40                                                      | sky.material line 58: technique has 40 pass blocks, more than 16"
  "overlay templates 400 deep               | linux      | after  | Return | template_chain 400                                             | loading.overlay line 112: Chain33 inherits through more than 32 levels"
  "materials 100 deep                       | linux      | after  | Return | material_chain 100                                             | sky.material line 89: Chain33 inherits through more than 32 levels"
  "particle systems 100 deep                | linux      | after  | Return | particle_chain 100                                             | jet.particle line 94: Chain33 inherits through more than 32 levels"
  "font of a reversed code-point range      | linux wine | after  | Return | edit media/bootstrap/loading.fontdef 's/^\( *code_points\).*/\1 126-33/' | loading.fontdef line 8: code_points 126-33: the range is reversed"
  # Every texture of the demo's media: missing or not an image, it is
  # named with its material, never drawn blank.
  "ship texture missing                     | linux wine | after  | Return | remove media/ship/vorlan_hull.dds                        | The texture vorlan_hull.dds of the material Vorlan/Hull, which media/ship/vorlan.material defines, cannot be loaded: no resource folder holds it"
  "ship texture garbage                     | linux      | after  | Return | garbage media/ship/vorlan_hull.dds                       | The texture media/ship/vorlan_hull.dds of the material Vorlan/Hull"
  "canopy texture garbage                   | linux      | after  | Return | garbage media/ship/vorlan_canopy.dds                     | The texture media/ship/vorlan_canopy.dds of the material Vorlan/Canopy"
  "sky texture missing                      | linux      | after  | Return | remove media/sky/morning_sky.dds                         | The texture morning_sky.dds of the material Examples/MorningSkyBox, which media/general/sky.material defines, cannot be loaded: no resource folder holds it"
  "sky texture garbage                      | linux wine | after  | Return | garbage media/sky/morning_sky.dds                        | The texture media/sky/morning_sky.dds of the material Examples/MorningSkyBox"
  "nozzle glow texture missing              | linux      | after  | Return | remove media/ship/jet_flame.dds                          | The texture jet_flame.dds of the material Vorlan/EngineGlow"
  "loading screen texture garbage           | linux      | after  | Return | garbage media/bootstrap/white.png                        | The texture media/bootstrap/white.png of the material Vorlan/"
  # Old overlay forms are named by the name in their parentheses.
  "overlay template defined twice, old form | linux      | after  | Return | printf 'template container Panel(Twice) { }\ntemplate container Panel(Twice) { }\n' | append media/bootstrap/loading.overlay | loading.overlay line 80: the overlay template Twice is defined a second time in this script, first on line 79"
  # Faults found inside the engine, whose own message names no file.
  "font file that is not a font             | linux wine | after  | Return | garbage media/bootstrap/DejaVuSans.ttf                         | The Font Vorlan/LoadFont that media/bootstrap/loading.fontdef defines could not be loaded from media/bootstrap/DejaVuSans.ttf."
  "zip entry of a gigabyte                  | linux      | after  | Return | zip_entry bomb.material 1024                                   | archive.zip: bomb.material holds 1073741824 bytes (1024.0 MiB), more than the 1048576 bytes (1.0 MiB) allowed"
  "emitter of a type there is not           | linux      | after  | Return | edit media/ship/jet.particle '18s/emitter Point/emitter Nowhere/' | The script being read was media/ship/jet.particle"
  # A name the program asks for that no script defines: the name and the
  # script expected to define it.
  "loading bar element missing              | linux      | after  | Return | edit media/bootstrap/loading.overlay 's/Core.LoadPanel.Comment/Core\/Other/' | The overlay element Core/LoadPanel/Comment is defined by no script: the program needs it from media/bootstrap/loading.overlay"
  # A name defined twice: both scripts, the second with its line (of two
  # scripts in one folder, either may be read first).
  "material defined in two scripts          | linux wine | after  | Return | second_script media/general/sky.material media/sky/sky2.material 's/MorningSkyBox\//Other\//' | sky2.material line 29: the material Examples/MorningSkyBox is defined a second time; the first definition is in media/general/sky.material"
  "overlay defined in two scripts           | linux      | after  | Return | second_script media/bootstrap/loading.overlay media/general/load2.overlay 's/Core.LoadPanel/Other/' | load2.overlay line 5: the overlay Core/LoadOverlay is defined a second time; the first definition is in media/bootstrap/loading.overlay"
  "overlay element defined in two scripts   | linux      | after  | Return | second_script media/bootstrap/loading.overlay media/general/load2.overlay 's/Core.LoadOverlay/Other/' | load2.overlay line 9: the overlay element Core/LoadPanel is defined a second time; the first definition is in media/bootstrap/loading.overlay"
  "particle system defined in two scripts   | linux      | after  | Return | second_script media/ship/jet.particle media/ship/jet2.particle '' | line 7: the particle_system JetEngineB is defined a second time; the first definition is in media/ship/jet"
  "material defined twice in one script     | linux      | after  | Return | sed -n '/^material/,\$p' \$VORLAN_RUN_DIR/media/general/sky.material | append media/general/sky.material | sky.material line 56: the material Examples/MorningSkyBox is defined a second time in this script, first on line 29"
  # A bad line of plugins.cfg or resources.cfg: the file and its line.
  "plugins.cfg: a library that is no plug-in | linux      | before | Return | first_line plugins.cfg Plugin=/lib/x86_64-linux-gnu/libz.so.1 | plugins.cfg line 1: Plugin=/lib/x86_64-linux-gnu/libz.so.1: the library is no engine plug-in"
  "plugins.cfg: a library that is not there | linux      | before | Return | first_line plugins.cfg Plugin=/nowhere/Plugin_Gone      | plugins.cfg line 1: Plugin=/nowhere/Plugin_Gone: the plug-in cannot be loaded"
  "plugins.cfg: the program itself          | linux      | before | Return | ln -s VorlanDemo self.so; first_line plugins.cfg Plugin=./self.so | plugins.cfg line 1: Plugin=./self.so: the plug-in cannot be loaded"
  "plugins.cfg: a plug-in listed twice      | linux      | before | Return | first_line plugins.cfg Plugin=Plugin_TerrainSceneManager.so | Plugin=Plugin_TerrainSceneManager.so: the plug-in is listed twice, first on line 1"
  "resources.cfg: a location listed twice   | linux      | before | Return | first_line resources.cfg '[General]' FileSystem=media/sky/ | FileSystem=media/sky: the location is listed twice in group General, first on line 2"
  "resources.cfg: an unknown archive type   | linux      | before | Return | first_line resources.cfg '[General]' Zap=media/sky  | resources.cfg line 2: Zap=media/sky: there is no archive type Zap"
  # A flight file to race, named on the command line: refused as a replay's is.
  "ghost's flight file cut short            | linux wine | before | Return | ghost_cut_short                                          | race.flight line 2: the file ends"
  # The flight's display and statistics share one font, first read when
  # the display first shows.
  "display font that is not a font, Return | linux wine | flight | Return | garbage media/general/DejaVuSans.ttf | DejaVuSans.ttf"
  "display font that is not a font, click  | linux wine | flight | click  | garbage media/general/DejaVuSans.ttf | DejaVuSans.ttf"
  "display font that is not a font, Escape | linux      | flight | Escape | garbage media/general/DejaVuSans.ttf | DejaVuSans.ttf"
)

# The demo raced against a flight file that ends after its second line.
ghost_cut_short() {
  printf 'vorlan-flight 1\nprogram 1.0.0\n' >race.flight
  demo_arguments=(--ghost race.flight)
}

long_path() {
  { echo "[General]"; printf 'FileSystem=media/%030000d\n' 0; } | replace resources.cfg
}

heightmap_not_an_image() {
  sed 's/^Heightmap.image=.*/Heightmap.image=terrain_height.png/' "$VORLAN_RUN_DIR/media/terrain/terrain.cfg" |
    replace media/terrain/terrain.cfg
  echo "a heightmap, honest" >media/terrain/terrain_height.png
}

# GTK's box has its button at its bottom-right corner: the distances of the
# button's middle from the right and bottom edges.
GTK_BUTTON_FROM_RIGHT=40
GTK_BUTTON_FROM_BOTTOM=25
# Wine centres the one button of its box at the bottom, its height not
# quite the same in every version: distances from the bottom to try, up
# until a click lands on it.
WINE_BUTTON_FROM_BOTTOM=(18 22 26 30 34 38)
# Seconds the program may take to end once its box is closed: on Linux, in
# flight with everything loaded, and before that.
LINUX_EXIT_LIMIT_IN_FLIGHT=20
LINUX_EXIT_LIMIT=60

# Runs the table's rows for platform $1 (linux or wine) whose phase is one
# of the others.
error_box_cases() {
  local platform="$1"; shift
  local phases=" $* " row name platforms phase closing breakage named before box
  local screen_width
  screen_width=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x.*/\1/p')
  for row in "${error_box_table[@]}"; do
    table_row "$row" name platforms phase closing breakage named
    [[ " $platforms " == *" $platform "* && "$phases" == *" $phase "* ]] || continue
    echo "== $name"

    e2e_workspace "error-box"
    demo_arguments=()
    eval "$breakage"
    before=$(snapshot)

    start_on "$platform"
    [ "$phase" != before ] && accept_dialog_on "$platform"
    box=$(wait_for_window "$ERROR_CAPTION" 180) || { kill "$pid"; fail "$name: no error box: $(tail -c 2000 err.txt)"; }
    if [ "$phase" = before ]; then
      window_shown "Rendering Settings" && fail "$name: the dialog showed before the error"
      grep -q "_createRenderWindow" Ogre.log && fail "$name: a render window was made before the error"
    fi
    if [ "$phase" = flight ]; then
      grep -q "Initializing OIS" Ogre.log || fail "$name: the error came before the input devices were open"
    fi
    grep -qaF "$named" err.txt || fail "$name: the error does not name '$named': $(head -c 2000 err.txt)"
    wait_managed "$box"

    case "$platform" in
      linux)
        grep -qaF "$ERROR_CAPTION" err.txt || fail "$name: the error is not on standard error"
        # GTK draws nothing in a window wider than the X server allows.
        local width
        width=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ "${width:-0}" -le "$screen_width" ] || fail "$name: the error box is $width pixels wide, wider than the screen"
        close_linux_box "$box" "$closing"
        if [ "$phase" = flight ]; then
          expect_exit 1 "$name: the error box" $LINUX_EXIT_LIMIT_IN_FLIGHT
        else
          expect_exit 1 "$name: the error box" $LINUX_EXIT_LIMIT
        fi
        no_sanitizer_report err.txt
        [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "$name: files changed"; }
        ;;
      wine)
        import -window root "$VORLAN_TEST_WORK_DIR/error_box.png" 2>/dev/null
        close_wine_box "$box" "$closing"
        expect_exit 1 "$name: the error box" $WINE_EXIT_LIMIT
        ;;
    esac
    cd "$VORLAN_TEST_WORK_DIR" && rm -rf "error-box-$$"
  done
}

# Starts the program, with the arguments a breakage may set.
start_on() {
  case "$1" in
    linux) start_program ./VorlanDemo "${demo_arguments[@]}" ;;
    wine)  start_windows_demo "${demo_arguments[@]}" ;;
  esac
}

accept_dialog_on() {
  case "$1" in
    linux) answer_dialog accept ;;
    wine)  answer_windows_dialog accept ;;
  esac
}

# Closes GTK's box $1 with a key or a click on its button.
close_linux_box() {
  local box="$1" closing="$2" WIDTH HEIGHT
  sleep 0.3
  case "$closing" in
    Return|Escape) xdotool windowfocus --sync "$box" key "$closing" ;;
    click)
      eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
      xdotool mousemove --window "$box" $((WIDTH - GTK_BUTTON_FROM_RIGHT)) $((HEIGHT - GTK_BUTTON_FROM_BOTTOM)) click 1
      ;;
  esac
}

# Closes wine's box $1 with a key (sent until it goes) or a click on its
# button.
close_wine_box() {
  local box="$1" closing="$2" WIDTH HEIGHT from_bottom
  case "$closing" in
    Return|Escape) press_until_gone "$box" "$closing" ;;
    click)
      sleep 1
      eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
      for from_bottom in "${WINE_BUTTON_FROM_BOTTOM[@]}"; do
        xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - from_bottom)) click 1
        sleep 1
        xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break
      done
      xwininfo -id "$box" 2>/dev/null | grep -q IsViewable && fail "a click on its button did not close the box"
      ;;
  esac
}
