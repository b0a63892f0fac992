#!/usr/bin/env bash
# The Debian package on this machine: built by CPack, installed with
# apt-get, started as `vorlan-demo` from another folder, flown and ended
# with Escape, then removed, leaving nothing of it outside the user's run
# directory. The machine is left as it was however the test ends.
# Usage: Package.sh BUILD_FOLDER VERSION
source "$VORLAN_HARNESS_DIR/e2e.sh"
build="$1" version="$2"
package=vorlan-demo
skipped=77

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "SKIP: installing a package needs root or password-free sudo"; exit $skipped
fi

# Test runs side by side must not install and remove the package under
# each other's feet.
exec 9>/tmp/vorlan-demo-package-test.lock
flock -w 900 9 || fail "another package test holds the lock"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: $package is installed already; the test leaves that installation alone"; exit $skipped
fi

work="$VORLAN_TEST_WORK_DIR/package-$$"
rm -rf "$work"; mkdir -p "$work/elsewhere" "$work/home"
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  if dpkg-query -W "$package" >/dev/null 2>&1; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$package" >/dev/null 2>&1 ||
      "${as_root[@]}" dpkg --purge "$package" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== CPack builds ${package}_${version}_amd64.deb with the run-time dependencies"
cpack -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.txt" 2>&1 || { cat "$work/cpack.txt"; fail "cpack failed"; }
deb="$work/${package}_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work")"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libogre1.12.10 libois-1.3.0v5 libgtk-3-0 libgl1-mesa-dri fonts-dejavu-core; do
  echo "$depends" | grep -qw "$needed" || fail "Depends lacks $needed: $depends"
done

echo "== apt-get installs it"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get install failed"; }
installed=$(dpkg -L "$package")
for file in /usr/bin/vorlan-demo /usr/lib/vorlan-demo/VorlanDemo /usr/lib/vorlan-demo/Plugin_TerrainSceneManager.so \
            /usr/share/applications/vorlan-demo.desktop /usr/share/icons/hicolor/48x48/apps/vorlan-demo.png \
            /usr/share/vorlan-demo/media/ship/VLN-002.mesh /usr/share/vorlan-demo/ogre.cfg; do
  echo "$installed" | grep -qxF "$file" || fail "the package does not install $file"
done
[ "$(identify -format '%wx%h' /usr/share/icons/hicolor/256x256/apps/vorlan-demo.png)" = "256x256" ] || fail "no 256x256 icon"

echo "== vorlan-demo, started from another folder, flies and ends with Escape"
run="$work/home/.local/share/vorlan-demo"
cd "$work/elsewhere"
earlier_windows=$(xdotool search --name . 2>/dev/null)
env -u XDG_DATA_HOME HOME="$work/home" vorlan-demo >"$work/out.txt" 2>"$work/err.txt" & pid=$!
dialog=$(wait_for_window "Rendering Settings" 120) || fail "no configuration dialog: $(cat "$work/err.txt")"
press_keys "$dialog" Return
for _ in $(seq 1 1200); do
  is_flying "$run/Ogre.log" && break
  kill -0 "$pid" 2>/dev/null || fail "the demo ended before it flew: $(tail "$work/err.txt")"
  sleep 0.1
done
window=$(wait_for_window "OGRE Render Window" 60) || fail "no render window"
xdotool keydown --window "$window" w; sleep 0.5; xdotool keyup --window "$window" w
xdotool key --window "$window" Escape
wait_exit "$pid" 60; status=$?; pid=
[ $status -eq 0 ] || fail "exit status $status: $(tail "$work/err.txt")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files written in the starting folder: $(ls -A "$work/elsewhere")"
[ -f "$run/ogre.cfg" ] && [ ! -L "$run/ogre.cfg" ] || fail "no ogre.cfg of the user's own"
[ -s "$run/Ogre.log" ] || fail "no Ogre.log in the user's run directory"
grep -q "Loading library Plugin_TerrainSceneManager.so" "$run/Ogre.log" || fail "the terrain plug-in was not loaded"

echo "== apt-get removes it, leaving nothing of it outside the user's run directory"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$package" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get purge failed"; }
dpkg-query -W "$package" >/dev/null 2>&1 && fail "$package is still known to dpkg"
left=$(echo "$installed" | while read -r path; do
  [ -f "$path" ] || [ -L "$path" ] && echo "$path"
done)
[ -z "$left" ] || fail "files left behind: $left"
for folder in /usr/lib/vorlan-demo /usr/share/vorlan-demo; do
  [ -e "$folder" ] && fail "$folder left behind"
done
[ -f "$run/ogre.cfg" ] || fail "the user's ogre.cfg went with the package"

echo "all package cases passed"
