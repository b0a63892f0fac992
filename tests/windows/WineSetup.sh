#!/usr/bin/env bash
# The setup program under wine, as a user who installs the demo: a silent
# install (/S) puts it under Program Files with a Start menu entry; the
# installed program, started from elsewhere, flies and ends with Escape,
# its ogre.cfg and Ogre.log in %LOCALAPPDATA%\Vorlan and nothing new in
# Program Files; a silent uninstall removes the program and its entry and
# leaves the user's files.
# Usage: WineSetup.sh SETUP_FOLDER (where cpack wrote the setup program)
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$(dirname "$0")/wine.sh"

setup=$(ls "$1"/VorlanDemo-*-setup.exe 2>/dev/null | head -1)
[ -n "$setup" ] || fail "no setup program in $1"
installed="$WINEPREFIX/drive_c/Program Files/Vorlan"
drive_c="$WINEPREFIX/drive_c"

# The Start menu entry, wherever wine keeps the menu (all users' or this one's).
menu_folder='*Start Menu/Programs/Vorlan Flight Demo'
menu_entry() { find "$drive_c" -path "$menu_folder/Vorlan Flight Demo.lnk" 2>/dev/null | head -1; }
# This user's %LOCALAPPDATA%\Vorlan.
user_folder() { find "$drive_c/users" -maxdepth 4 -type d -path '*/AppData/Local/Vorlan' 2>/dev/null | head -1; }

# Waits up to $2 seconds until command $1 succeeds.
wait_until() {
  local i
  for i in $(seq 1 $(($2 * 2))); do
    eval "$1" && return 0
    sleep 0.5
  done
  return 1
}

# A run before that failed half way may have left an installation.
rm -rf "$installed"
find "$drive_c" -type d -path "$menu_folder" -exec rm -rf {} + 2>/dev/null
find "$drive_c/users" -maxdepth 4 -type d -path '*/AppData/Local/Vorlan' -exec rm -rf {} + 2>/dev/null

echo "== a silent install"
e2e_workspace "setup"
wine "$setup" /S >install.txt 2>&1 || fail "the setup program failed: $(cat install.txt)"
wineserver -w
[ -f "$installed/VorlanDemo.exe" ] || fail "no VorlanDemo.exe under Program Files\\Vorlan"
[ -f "$installed/OpenAL32.dll" ] || fail "no OpenAL32.dll under Program Files\\Vorlan"
[ -f "$installed/installed.txt" ] || fail "the setup program did not mark the installation"
[ -n "$(menu_entry)" ] || fail "no Start menu entry 'Vorlan Flight Demo'"
before=$(cd "$installed" && find . | sort)

echo "== the installed program flies and ends with Escape"
start_program wine 'C:\Program Files\Vorlan\VorlanDemo.exe'
answer_windows_dialog accept
window=$(wait_for_window "OGRE Render Window" 120) || fail "no render window: $(tail -n 20 err.txt)"
wait_until 'is_flying "$(user_folder)/Ogre.log"' 120 || fail "the installed program did not fly: $(tail -n 20 err.txt)"
wait_managed "$window"
press_until_gone "$window" Escape
expect_clean_exit "Escape" $WINE_EXIT_LIMIT
folder=$(user_folder)
[ -n "$folder" ] || fail "no %LOCALAPPDATA%\\Vorlan"
for file in ogre.cfg Ogre.log; do
  [ -f "$folder/$file" ] || fail "no $file in %LOCALAPPDATA%\\Vorlan"
done
[ "$(cd "$installed" && find . | sort)" = "$before" ] ||
  fail "the program wrote into Program Files: $(diff <(echo "$before") <(cd "$installed" && find . | sort))"
[ ! -e Ogre.log ] || fail "the program wrote Ogre.log into the folder it was started from"

echo "== a silent uninstall"
wine "$installed/Uninstall.exe" /S >uninstall.txt 2>&1 || fail "the uninstaller failed: $(cat uninstall.txt)"
# The uninstaller runs on from a copy of itself and returns at once.
wait_until '[ ! -e "$installed" ] && [ -z "$(menu_entry)" ]' 120 ||
  fail "left after uninstalling: $(find "$installed" 2>/dev/null | head) $(menu_entry)"
wineserver -w
[ -f "$folder/ogre.cfg" ] || fail "uninstalling removed the user's own ogre.cfg"
echo "the setup program installs, the program flies from there, and it uninstalls"
