#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the demo
# needs. Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  libogre-1.12-dev libois-dev libsdl2-dev libgtk-3-dev
  libgtest-dev libgmock-dev
  # the Debian package: CPack finds the libraries with file, dpkg-shlibdeps
  # turns them into dependencies
  dpkg-dev file
  # run
  libgl1-mesa-dri fonts-dejavu-core adwaita-icon-theme
  # headless tests: virtual display, window manager, input and screenshots
  xvfb xauth openbox xdotool x11-utils wmctrl imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=sudo
else
  sudo_cmd=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -q
$sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
