#!/usr/bin/env bash
# Sets up (once), builds and starts the flight demo from its run directory.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/setup.sh"
"$here/tools/build.sh" --demo
cd "$here/build/run"
exec ./VorlanDemo
