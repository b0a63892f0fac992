#!/usr/bin/env bash
# Sets up (once), builds and runs the whole test suite under a virtual
# display with a window manager: first the normal build, then the Windows
# build under wine, then the browser build in headless Chromium, then the
# Linux suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Ends with the test runner's summary.
# `tools/test.sh --quick` skips the sanitized run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/setup.sh" --all

echo "=== Test suite"
"$here/tools/build.sh" "$here/build"
(cd "$here/build" && "$here/tools/with-display.sh" ctest --output-on-failure --timeout 900)

echo "=== The Windows program under wine"
"$here/tools/windows/test.sh" "$here/build-windows"

echo "=== The browser build in headless Chromium"
"$here/tools/web/test.sh" "$here/build-web"

[ "${1:-}" = "--quick" ] && exit 0

echo "=== Test suite with AddressSanitizer and UndefinedBehaviorSanitizer"
# The engine's PNG codec hands out malloc'ed memory that the engine frees
# with delete[]; that mismatch lies outside our code. The media generator
# runs during the build, so the options apply to the build too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:alloc_dealloc_mismatch=0"
"$here/tools/build.sh" "$here/build-sanitize" -DVORLAN_SANITIZE=ON
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitizer/undefined.supp"
(cd "$here/build-sanitize" && "$here/tools/with-display.sh" ctest --output-on-failure --timeout 1800)
