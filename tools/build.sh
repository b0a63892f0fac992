#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given).
# Usage: build.sh [--demo] [BUILD_DIR [CMAKE_OPTION...]]
# --demo builds only what the demo needs to run (the program, the terrain
# plug-in and the media), not the tests and benchmarks; a folder it
# configures first leaves the tests out, so that GoogleTest need not be
# installed (tools/setup.sh without --all). A full build takes them in.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
targets=()
demo=
if [ "${1:-}" = "--demo" ]; then
  targets=(--target demo)
  demo=1
  shift
fi
build="${1:-$here/build}"
shift || true
# A new build folder is a Ninja one (ninja-build): it compiles the sources
# of all targets in one queue, where Make finishes each library before the
# next starts. A folder configured before keeps its generator.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
if [ -z "$demo" ]; then
  testing=(-DBUILD_TESTING=ON)
elif [ ! -e "$build/CMakeCache.txt" ]; then
  testing=(-DBUILD_TESTING=OFF)
else
  testing=()
fi
cmake -S "$here" -B "$build" "${testing[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
