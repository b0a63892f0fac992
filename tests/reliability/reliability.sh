# Helpers for the reliability tests of the real program: damaging one file
# of a workspace and checking that nothing else changed. Source it after
# the harness's e2e.sh.

# Replaces a linked-in file or folder of the workspace by a real copy, so
# that the test can damage it without touching the run directory. A file
# inside a linked folder gets that folder made real first, as a tree of
# links.
own() {
  local path="$1" top="${1%%/*}"
  if [ -L "$top" ] && [ -d "$top" ]; then
    rm "$top"; cp -rs "$VORLAN_RUN_DIR/$top" "$top"
  fi
  if [ -L "$path" ]; then
    rm "$path"; cp "$VORLAN_RUN_DIR/$path" "$path"
  fi
}

# Bytes that are no text and no valid file of any kind the program reads:
# the middle of a compressed image, the same on every run.
garbage() {
  own "$1"
  tail -c +200 "$VORLAN_RUN_DIR/media/ship/jet_flame.png" | head -c 3000 >"$1"
}

remove() { own "$1"; rm -f "$1"; }

# Replaces a file by the text given on standard input.
replace() { own "$1"; cat >"$1"; }

# Checksums of everything the program can see in the workspace, links
# followed, so that files of the run directory count as well. Only the
# log and the test's own records are left out.
snapshot() {
  find -L . -type f ! -name Ogre.log ! -name out.txt ! -name err.txt -print0 |
    sort -z | xargs -0 md5sum
}

# Is a window with this exact title mapped now?
window_shown() {
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Waits until the window manager has taken the window on: before that it
# ignores requests about the window, such as a close.
wait_managed() {
  local id i
  id=$(printf '0x%08x' "$1")
  for i in $(seq 1 100); do
    wmctrl -l | grep -q "^$id " && return 0
    sleep 0.1
  done
  fail "the window manager did not take window $id on"
}
