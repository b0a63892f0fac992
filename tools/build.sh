#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given).
# Usage: build.sh [--demo] [BUILD_DIR [CMAKE_OPTION...]]
# --demo builds only what the demo needs to run (the program, the terrain
# plug-in and the media), not the tests and benchmarks.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
targets=()
if [ "${1:-}" = "--demo" ]; then
  targets=(--target demo)
  shift
fi
build="${1:-$here/build}"
shift || true
cmake -S "$here" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
