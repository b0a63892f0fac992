#!/usr/bin/env bash
# Builds the demo for 64-bit Windows on this Linux machine and packages it:
#   tools/windows/build.sh [BUILD_FOLDER]       (default: build-windows)
# gives BUILD_FOLDER/run (the run directory, with every DLL it needs),
# BUILD_FOLDER/VorlanDemo-win64.zip and the setup program
# BUILD_FOLDER/VorlanDemo-VERSION-setup.exe, laid out by packaging/Windows.cmake.
#
# The engine, FreeType, OIS and OpenAL Soft are built from source for Windows once, into
# a cache outside the checkout, one folder per dependency named by its
# version; a new version (or a new way of building it) builds it again.
# Settings, from the environment:
#   VORLAN_WINDOWS_CACHE  the cache folder (default ~/.cache/vorlan-windows)
#   VORLAN_THIRD_PARTY    the folder holding the releases of OIS and OpenAL
#                         Soft (tools/third-party/releases.tsv); without
#                         them there, they are downloaded
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build-windows}"
# (~ rather than $HOME: a CI job may run without HOME set.)
cache="${VORLAN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$(echo ~)/.cache}/vorlan-windows}"
toolchain="$here/tools/windows/mingw-w64.cmake"

# Raised whenever a dependency's recipe below changes, so that the cache
# does not keep what the old recipe built.
freetype_recipe=1
ogre_recipe=2
ois_recipe=1
openal_recipe=2

label="windows build"
compiler_version="gcc$(x86_64-w64-mingw32-g++-posix -dumpfullversion)"
configure=(cmake)
platform_cmake_options() {
  platform_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORLAN_WINDOWS_DEPS="$deps")
}
source "$here/tools/cross-build.sh"

# The OpenGL render system, the one the desktop flies on.
build_ogre() {
  build_engine "$1" "$2" "$here/tools/windows/ogre-mingw.patch" \
    -DOGRE_BUILD_RENDERSYSTEM_GL=ON -DOGRE_BUILD_RENDERSYSTEM_GL3PLUS=OFF -DOGRE_BUILD_RENDERSYSTEM_GLES2=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_D3D9=OFF -DOGRE_BUILD_RENDERSYSTEM_D3D11=OFF \
    -DOGRE_BUILD_COMPONENT_RTSHADERSYSTEM=OFF
}

# The portable core and the DirectInput 8 backend, as OIS.dll.
build_ois() {
  build_ois_release "$1" "$2" "$here/tools/windows/ois/CMakeLists.txt" ""
}

# OpenAL Soft from Debian's source or, when that cannot be fetched, from
# its release (openal_from says which).
build_openal() {
  local tree
  if [ "$openal_from" = debian ]; then
    tree="$(fetch_debian_source openal-soft "$2/src")"
  else
    tree="$(third_party_tree openal-soft "$2")"
  fi
  # The library alone, as OpenAL32.dll, with the backends Windows has and
  # the wave writer that the tests record with: no tools, examples,
  # tests, configuration program or data files. GCC 10 and later default
  # to -fno-common, and this release defines a few tables in a header.
  dependency_cmake "$tree" "$2/build" "$1" -DCMAKE_C_FLAGS=-fcommon \
    -DALSOFT_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
    -DALSOFT_CONFIG=OFF -DALSOFT_HRTF_DEFS=OFF -DALSOFT_AMBDEC_PRESETS=OFF \
    -DALSOFT_BACKEND_WINMM=ON -DALSOFT_BACKEND_DSOUND=ON -DALSOFT_BACKEND_WASAPI=ON -DALSOFT_BACKEND_WAVE=ON
}

# Can Debian's source of PACKAGE be fetched? Some archives list a source
# they do not hold.
source_fetchable() {
  local trial
  trial="$(mktemp -d)"
  (cd "$trial" && apt-get source -q --download-only "$1" >/dev/null 2>&1)
  local status=$?
  rm -rf "$trial"
  return $status
}

build_dependency freetype "$(source_version freetype)" "$freetype_recipe" build_freetype
build_dependency ogre "$(source_version ogre-1.12)" "$ogre_recipe" build_ogre
build_dependency ois "$(third_party_version ois)" "$ois_recipe" build_ois
# The jet's sound: Debian's source when it can be fetched (or was, for the
# cache), else its release.
debian_openal="$(source_version openal-soft)"
if [ -n "$debian_openal" ] && { [ -e "$cache/openal-$debian_openal-r$openal_recipe-$compiler_version/.complete" ] ||
                                 source_fetchable openal-soft; }; then
  openal_from=debian openal_version="$debian_openal"
else
  openal_from=release openal_version="$(third_party_version openal-soft)"
fi
build_dependency openal "$openal_version" "$openal_recipe" build_openal
release_cache_lock

[ "${VORLAN_WINDOWS_DEPS_ONLY:-}" = 1 ] && exit 0

build_native_mediagen

echo "windows build: the demo, into $build"
forget_dependencies_if_changed "$build"
platform_cmake_options
"${configure[@]}" -S "$here" -B "$build" -G "Unix Makefiles" "${platform_options[@]}" \
  -DVORLAN_NATIVE_MEDIAGEN="$mediagen" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

# The packages, both of the install rules (packaging/Windows.cmake): the
# zip, and the setup program that NSIS makes.
rm -f "$build"/VorlanDemo-win64.zip "$build"/VorlanDemo-*-setup.exe
(cd "$build" && cpack -G "ZIP;NSIS" --config CPackConfig.cmake >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
for package in "$build"/VorlanDemo-win64.zip "$build"/VorlanDemo-*-setup.exe; do
  echo "windows build: $package ($(du -h "$package" | cut -f1))"
done
