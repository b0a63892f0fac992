#!/usr/bin/env bash
# Sets up (once), builds and runs the whole test suite under a virtual
# display with a window manager. Ends with the test runner's summary.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/setup.sh"
"$here/tools/build.sh"
cd "$here/build"
"$here/tools/with-display.sh" ctest --output-on-failure --timeout 600
