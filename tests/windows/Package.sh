#!/usr/bin/env bash
# Makes the Windows zip of this build with CPack, as tools/windows/build.sh
# does, and unpacks it: the program's tests then run it from there, as a
# user who unzipped it would.
# Usage: Package.sh CPACK BUILD_FOLDER UNPACK_FOLDER
set -euo pipefail
cpack="$1" build="$2" unpacked="$3"
rm -rf "$unpacked"; mkdir -p "$unpacked"
"$cpack" -G ZIP -B "$unpacked" --config "$build/CPackConfig.cmake" >"$unpacked/cpack.txt" 2>&1 ||
  { cat "$unpacked/cpack.txt"; echo "FAIL: cpack could not make the zip"; exit 1; }
cd "$unpacked"
cmake -E tar xf VorlanDemo-win64.zip
[ -f VorlanDemo-win64/VorlanDemo.exe ] || { echo "FAIL: no VorlanDemo-win64/VorlanDemo.exe in the zip"; exit 1; }
echo "the zip unpacks to VorlanDemo-win64"
