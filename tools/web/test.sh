#!/usr/bin/env bash
# Builds the browser version (tools/web/build.sh --build-only) and runs its
# tests (tests/web) with ctest: the demo's page, then the flight
# benchmark's page against the desktop's benchmark.
#   tools/web/test.sh [BUILD_FOLDER]       (default: build-web)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build-web}"
"$here/tools/web/build.sh" --build-only "$build"

# The desktop's flight benchmark, in the native build folder (where the
# browser's build makes the media generator).
cmake --build "$here/build" --target flight_benchmark -j "$(nproc)" >/dev/null
cd "$build"
ctest --output-on-failure --timeout 900
