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
jobs="$(nproc)"

# Raised whenever a dependency's recipe below changes, so that the cache
# does not keep what the old recipe built.
freetype_recipe=1
ogre_recipe=2
ois_recipe=1
openal_recipe=2

compiler_version="gcc$(x86_64-w64-mingw32-g++-posix -dumpfullversion)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

mkdir -p "$cache"
# One build of the cache at a time (a test run and a user's build may meet).
exec 9>"$cache/.lock"
flock 9

label="windows build"
source "$here/tools/dependency-cache.sh"
source "$here/tools/third-party/fetch.sh"

# cross_cmake SOURCE BUILD PREFIX [OPTIONS...]: configures, builds and
# installs one dependency for Windows.
cross_cmake() {
  local source="$1" tree="$2" prefix="$3"
  shift 3
  cmake -S "$source" -B "$tree" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DVORLAN_WINDOWS_DEPS="$deps" \
    "${launcher[@]}" "$@" >"$tree.configure.log" 2>&1 || { cat "$tree.configure.log" >&2; exit 1; }
  cmake --build "$tree" -j "$jobs" >"$tree.build.log" 2>&1 || { tail -50 "$tree.build.log" >&2; exit 1; }
  cmake --install "$tree" >/dev/null
}

build_freetype() {
  local tree
  tree="$(fetch_debian_source freetype "$2/src")"
  # Only the font rasteriser the overlays need: no compressed fonts, no PNG
  # glyphs, no shaping, so FreeType needs nothing else.
  cross_cmake "$tree" "$2/build" "$1" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_ogre() {
  local tree
  tree="$(fetch_debian_source ogre-1.12 "$2/src")"
  # The source tree's sample code is not ours to use: gone before anything
  # reads it. Debian's tree no longer builds it; the folder goes all the same.
  rm -rf "$tree/Samples"
  # Debian builds the overlays' immediate-mode UI against its own imgui;
  # the demo needs no such UI, so Debian's change goes back out.
  patch -R -p1 -s -d "$tree" <"$tree/debian/patches/use-system-imgui.diff"
  # Our changes to the engine for this build (the patch says why).
  patch -p1 -s --forward -d "$tree" <"$here/tools/windows/ogre-mingw.patch"
  # What the demo uses and nothing else: the core, the OpenGL render system,
  # overlays (with FreeType), terrain, the Octree scene manager, particles,
  # the PNG codec and Bites for the configuration dialog.
  cross_cmake "$tree" "$2/build" "$1" -DCMAKE_UNITY_BUILD=ON \
    -DOGRE_BUILD_DEPENDENCIES=OFF -DOGRE_CONFIG_ENABLE_ZIP=OFF \
    -DOGRE_BUILD_SAMPLES=OFF -DOGRE_INSTALL_SAMPLES=OFF -DOGRE_BUILD_TOOLS=OFF -DOGRE_INSTALL_TOOLS=OFF \
    -DOGRE_BUILD_TESTS=OFF -DOGRE_INSTALL_DOCS=OFF \
    -DOGRE_BUILD_COMPONENT_PYTHON=OFF -DOGRE_BUILD_COMPONENT_JAVA=OFF -DOGRE_BUILD_COMPONENT_CSHARP=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_GL=ON -DOGRE_BUILD_RENDERSYSTEM_GL3PLUS=OFF -DOGRE_BUILD_RENDERSYSTEM_GLES2=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_D3D9=OFF -DOGRE_BUILD_RENDERSYSTEM_D3D11=OFF \
    -DOGRE_BUILD_PLUGIN_OCTREE=ON -DOGRE_BUILD_PLUGIN_PFX=ON -DOGRE_BUILD_PLUGIN_STBI=ON \
    -DOGRE_BUILD_PLUGIN_BSP=OFF -DOGRE_BUILD_PLUGIN_PCZ=OFF -DOGRE_BUILD_PLUGIN_DOT_SCENE=OFF \
    -DOGRE_BUILD_PLUGIN_ASSIMP=OFF -DOGRE_BUILD_PLUGIN_CG=OFF -DOGRE_BUILD_PLUGIN_FREEIMAGE=OFF \
    -DOGRE_BUILD_PLUGIN_EXRCODEC=OFF \
    -DOGRE_BUILD_COMPONENT_OVERLAY=ON -DOGRE_BUILD_COMPONENT_OVERLAY_IMGUI=OFF \
    -DOGRE_BUILD_COMPONENT_TERRAIN=ON -DOGRE_BUILD_COMPONENT_BITES=ON \
    -DOGRE_BUILD_COMPONENT_PAGING=OFF -DOGRE_BUILD_COMPONENT_MESHLODGENERATOR=OFF \
    -DOGRE_BUILD_COMPONENT_VOLUME=OFF -DOGRE_BUILD_COMPONENT_PROPERTY=OFF \
    -DOGRE_BUILD_COMPONENT_RTSHADERSYSTEM=OFF -DOGRE_BUILD_COMPONENT_HLMS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_Doxygen=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_SWIG=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON
}

build_ois() {
  local tree
  tree="$(third_party_tree ois "$2")"
  cp "$here/tools/windows/ois/CMakeLists.txt" "$tree/"
  cross_cmake "$tree" "$2/build" "$1"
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
  cross_cmake "$tree" "$2/build" "$1" -DCMAKE_C_FLAGS=-fcommon \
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
exec 9>&-

[ "${VORLAN_WINDOWS_DEPS_ONLY:-}" = 1 ] && exit 0

build_native_mediagen

echo "windows build: the demo, into $build"
forget_dependencies_if_changed "$build"
cmake -S "$here" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORLAN_WINDOWS_DEPS="$deps" \
  -DVORLAN_NATIVE_MEDIAGEN="$mediagen" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

# The packages, both of the install rules (packaging/Windows.cmake): the
# zip, and the setup program that NSIS makes.
rm -f "$build"/VorlanDemo-win64.zip "$build"/VorlanDemo-*-setup.exe
(cd "$build" && cpack -G "ZIP;NSIS" --config CPackConfig.cmake >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
for package in "$build"/VorlanDemo-win64.zip "$build"/VorlanDemo-*-setup.exe; do
  echo "windows build: $package ($(du -h "$package" | cut -f1))"
done
