#!/usr/bin/env bash
# The Windows program under wine reports a bad file in the MessageBoxA box
# titled "An exception has occured!", its text naming the file (also on
# standard error); Return closes it and the program ends with status 1.
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$(dirname "$0")/wine.sh"

# name | when it fails: before the dialog, or after it is accepted | how the file is broken | text the error names
cases=(
  "resources.cfg names a missing folder | before | printf '[General]\nFileSystem=media/nowhere\n' | replace resources.cfg | media/nowhere"
  "terrain.cfg missing                  | after  | remove media/terrain/terrain.cfg                                       | terrain.cfg"
)

for row in "${cases[@]}"; do
  table_row "$row" name phase breakage named
  echo "== $name"

  e2e_workspace "error"
  eval "$breakage"
  start_windows_demo
  [ "$phase" = after ] && answer_windows_dialog accept
  box=$(wait_for_window "An exception has occured!" 180) || { kill "$pid"; fail "$name: no error box: $(tail -n 20 err.txt)"; }
  [ "$phase" = before ] && window_shown "$WINDOWS_DIALOG" && fail "$name: the dialog showed before the error"
  grep -qaF "$named" err.txt || fail "$name: the error does not name '$named': $(cat err.txt)"
  wait_managed "$box"
  import -window root "$VORLAN_TEST_WORK_DIR/error_box.png" 2>/dev/null
  press_until_gone "$box" Return
  expect_exit 1 "the error box" $WINE_EXIT_LIMIT
  cd "$VORLAN_TEST_WORK_DIR" && rm -rf "error-$$"
done
echo "the Windows program reports bad files in its error box"
