#!/usr/bin/env bash
# Installs the Debian packages the demo needs. Safe to run again: packages
# already present are skipped.
#   tools/setup.sh          building and running the demo (tools/run.sh)
#   tools/setup.sh --all    also the tests, the Debian package and the
#                           Windows build (tools/test.sh)
set -euo pipefail

demo_packages=(
  build-essential cmake ninja-build pkg-config
  libogre-1.12-dev libois-dev libgtk-3-dev libx11-dev
  libopenal-dev  # the jet's sound (OpenAL Soft)
  libstb-dev  # header-only: image sizes read from headers before decoding
  zlib1g-dev  # prepared terrain data checked before the engine reads it
  libgl1-mesa-dri fonts-dejavu-core adwaita-icon-theme
)
more_packages=(
  libgtest-dev libgmock-dev
  # headless tests: virtual display, window manager, input and screenshots
  xvfb openbox xdotool x11-utils wmctrl imagemagick
  # the benchmark tools: bench/compare.sh scores frame pairs with scikit-image
  python3-skimage
  # the Debian package: CPack finds the libraries with file, dpkg-shlibdeps
  # (dpkg-dev) turns them into dependencies
  dpkg-dev file
  # the Windows build: cross compilers, the engine's and FreeType's sources
  # (unpacked by dpkg-source, from dpkg-dev), wine to test it; CPack
  # writes the zip itself and, with NSIS, the setup program
  g++-mingw-w64-x86-64 wine wine64 nsis
  # releases from outside Debian, when no local copy is there
  curl
  # the browser build: emscripten, and headless Chromium for its tests
  # (driven by puppeteer-core from npm: tools/web/test.sh)
  emscripten chromium nodejs
)

case "${1:-}" in
  "")    packages=("${demo_packages[@]}"); all= ;;
  --all) packages=("${demo_packages[@]}" "${more_packages[@]}"); all=1 ;;
  *)     echo "usage: $0 [--all]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=sudo
else
  sudo_cmd=
fi
export DEBIAN_FRONTEND=noninteractive
needs_update=

# The Windows build compiles the engine and FreeType from Debian's sources,
# so apt needs source entries beside the binary ones of the same archives.
source_list=/etc/apt/sources.list.d/vorlan-sources.sources
if [ -n "$all" ] && [ ! -e "$source_list" ] &&
   ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  entries=$( {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] && sed -e 's/^Types:.*/Types: deb-src/' "$f" && echo
    done
    if [ -e /etc/apt/sources.list ]; then
      # One-line entries become stanzas of the same archives.
      awk '$1 == "deb" { line = $0; sub(/^deb[ \t]+(\[[^]]*\][ \t]+)?/, "", line);
             n = split(line, f, /[ \t]+/);
             printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", f[1], f[2];
             for (i = 3; i <= n; i++) printf " %s", f[i];
             printf "\n\n" }' /etc/apt/sources.list
    fi
  } )
  echo "Adding source entries for the archives apt uses: $source_list"
  echo "$entries" | $sudo_cmd tee "$source_list" >/dev/null
  needs_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's nodejs comes without npm (other builds of node bring their own).
if [ -n "$all" ] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ] && [ -z "$needs_update" ]; then
  exit 0
fi

$sudo_cmd apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
