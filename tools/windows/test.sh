#!/usr/bin/env bash
# Builds the Windows program (tools/windows/build.sh) and runs its tests
# under wine on a virtual display with a window manager.
#   tools/windows/test.sh [BUILD_FOLDER]       (default: build-windows)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build-windows}"
"$here/tools/windows/build.sh" "$build"
# The desktop's flight benchmark, in the native build folder (where the
# Windows build makes the media generator): a Linux flight's end is
# compared with the Windows program's.
cmake --build "$here/build" --target flight_benchmark -j "$(nproc)" >/dev/null
cd "$build"
"$here/tools/with-display.sh" ctest --output-on-failure --timeout 900
