#!/usr/bin/env bash
# Builds the browser version (tools/web.sh --build-only) and runs its tests
# in Debian's headless Chromium, driven by puppeteer-core: the demo's page,
# then the flight benchmark's page against the desktop's benchmark.
#   tools/web/test.sh [BUILD_FOLDER]       (default: build-web)
# puppeteer-core comes from npm once, into BUILD_FOLDER/test-tools; it
# drives /usr/bin/chromium and never downloads a browser of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build-web}"
"$here/tools/web.sh" --build-only "$build"

tools="$build/test-tools"
if [ ! -d "$tools/node_modules/puppeteer-core" ]; then
  mkdir -p "$tools"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$tools" --no-audit --no-fund --no-save \
    puppeteer-core@24 >"$tools/npm.log" 2>&1 || { cat "$tools/npm.log" >&2; exit 1; }
fi
status=0
NODE_PATH="$tools/node_modules" node "$here/tests/web/page_test.js" "$build/page" "$build/test-shots" || status=1

# The page's flight benchmark against the desktop's, built natively in
# build/ (where tools/web.sh builds the media generator).
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
cmake --build "$here/build" --target flight_benchmark -j "$jobs" >/dev/null
NODE_PATH="$tools/node_modules" node "$here/tests/web/benchmark_test.js" "$build/page" \
  "$here/build/bench/flight/flight_benchmark" "$build/test-shots" || status=1
exit $status
