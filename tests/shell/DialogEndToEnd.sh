#!/usr/bin/env bash
# The configuration dialog "Rendering Settings", driven as a user would: by
# keyboard and by mouse. An accepted dialog opens the render window and
# saves ogre.cfg (the blank shell application renders a frame and ends); a
# cancelled or closed one ends the demo quietly and changes nothing.
source "$VORLAN_HARNESS_DIR/e2e.sh"
blank_app="$1"

# What the user does to the dialog: keys KEY... | click BUTTON |
# resize W H then click BUTTON | close (the window manager's close).
act() {
  local dialog="$1" verb="$2"; shift 2
  case "$verb" in
    keys)   press_keys "$dialog" "$@" ;;
    click)  click_dialog_button "$dialog" "$1" ;;
    resize) xdotool windowsize --sync "$dialog" "$1" "$2"
            eval "$(xdotool getwindowgeometry --shell "$dialog" | grep WIDTH)"
            [ "$WIDTH" -eq "$1" ] || fail "the dialog did not take the new width: $WIDTH"
            click_dialog_button "$dialog" "$4" ;;
    close)  wmctrl -i -c "$dialog" ;;
  esac
}

# ogre.cfg before the start: as saved by the build, missing, or garbage.
prepare_config() {
  case "$1" in
    saved)   ;;
    missing) rm -f ogre.cfg ;;
    garbage) rm -f ogre.cfg; head -c 300 "$VORLAN_RUN_DIR/media/terrain/terrain_detail.png" >ogre.cfg ;;
  esac
}

# case | ogre.cfg | what the user does | outcome | a line ogre.cfg then holds
cases=(
  "Enter accepts the saved choice          | saved   | keys Return                              | accepted  | Video Mode=800 x 600"
  "Tab to VSync, Down changes it, Enter    | saved   | keys Tab Tab Tab Tab Tab Down Return     | accepted  | VSync=Yes"
  "Escape cancels                          | saved   | keys Escape                              | cancelled |"
  "Enter on the Cancel button cancels      | saved   | keys shift+Tab shift+Tab Return          | cancelled |"
  "a click on Accept                       | saved   | click Accept                             | accepted  | Video Mode=800 x 600"
  "a click on Cancel                       | saved   | click Cancel                             | cancelled |"
  "resized larger, a click on Accept       | saved   | resize 700 640 then Accept               | accepted  | Video Mode=800 x 600"
  "the window manager's close cancels      | saved   | close                                    | cancelled |"
  "no ogre.cfg: Enter accepts the first render system | missing | keys Return                | accepted  | Render System=OpenGL Rendering Subsystem"
  "a damaged ogre.cfg: Enter accepts the first render system | garbage | keys Return         | accepted  | Render System=OpenGL Rendering Subsystem"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name config action outcome saved <<<"$entry"
  name=$(echo $name); config=$(echo $config); outcome=$(echo $outcome); saved=$(echo $saved)
  echo "== $name"
  e2e_workspace dialog
  prepare_config "$config"
  before=$(md5sum ogre.cfg 2>/dev/null)
  if [ "$outcome" = accepted ]; then program="$blank_app"; else program=./VorlanDemo; fi
  start_program "$program"
  dialog=$(wait_for_window "Rendering Settings" 90) || fail "$name: no dialog: $(cat err.txt)"
  act "$dialog" $action
  expect_clean_exit "$name"
  if [ "$outcome" = accepted ]; then
    grep -q "_createRenderWindow \"OGRE Render Window\"" Ogre.log || fail "$name: no render window"
    [ -f frame.png ] || fail "$name: no frame rendered"
    grep -qxF "$saved" ogre.cfg || fail "$name: ogre.cfg lacks '$saved': $(cat ogre.cfg)"
  else
    grep -q "_createRenderWindow" Ogre.log && fail "$name: a render window was created"
    [ "$(md5sum ogre.cfg 2>/dev/null)" = "$before" ] || fail "$name: ogre.cfg changed"
  fi
done

echo "all dialog cases passed"
