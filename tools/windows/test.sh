#!/usr/bin/env bash
# Builds the Windows program (tools/windows/build.sh) and runs its tests
# under wine on a virtual display with a window manager.
#   tools/windows/test.sh [BUILD_FOLDER]       (default: build-windows)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build-windows}"
"$here/tools/windows/build.sh" "$build"
cd "$build"
"$here/tools/with-display.sh" ctest --output-on-failure --timeout 900
