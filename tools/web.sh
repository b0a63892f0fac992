#!/usr/bin/env bash
# Builds the demo for the browser (WebAssembly on WebGL) and serves it:
#   tools/web.sh [--build-only] [BUILD_FOLDER]     (default: build-web)
# gives BUILD_FOLDER/page: index.html, its script, its WebAssembly and its
# packed media (and benchmark.html, the flight benchmark's page, with its
# own); then serves that folder on 127.0.0.1 and prints the address.
#
# The engine (GLES2, static), FreeType and OIS's device-neutral core are
# cross-built with Debian's emscripten once, into a cache outside the
# checkout, one folder per dependency named by its version; a new version
# (or a new way of building it) builds it again.
# Settings, from the environment:
#   VORLAN_WEB_CACHE    the cache folder (default ~/.cache/vorlan-web)
#   VORLAN_WEB_PORT     the port to serve on (default 8031)
#   VORLAN_THIRD_PARTY  the folder holding OIS's release
#                       (tools/third-party/releases.tsv); without it
#                       there, it is downloaded
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_only=
if [ "${1:-}" = --build-only ]; then build_only=1; shift; fi
build="${1:-$here/build-web}"
cache="${VORLAN_WEB_CACHE:-${XDG_CACHE_HOME:-$(echo ~)/.cache}/vorlan-web}"
port="${VORLAN_WEB_PORT:-8031}"
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2

# Debian's emcc runs its JavaScript tools with node, which finds Debian's
# acorn only here.
export NODE_PATH=/usr/share/nodejs

# Raised whenever a dependency's recipe below changes, so that the cache
# does not keep what the old recipe built.
freetype_recipe=1
ogre_recipe=1
ois_recipe=1

compiler_version="emcc$(emcc -dumpversion)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

mkdir -p "$cache"
# One build of the cache at a time (a test run and a user's build may meet).
exec 9>"$cache/.lock"
flock 9

label="web build"
source "$here/tools/dependency-cache.sh"
source "$here/tools/third-party/fetch.sh"

# web_cmake SOURCE BUILD PREFIX [OPTIONS...]: configures, builds and
# installs one dependency with emscripten.
web_cmake() {
  local source="$1" tree="$2" prefix="$3"
  shift 3
  emcmake cmake -S "$source" -B "$tree" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
    "${launcher[@]}" "$@" >"$tree.configure.log" 2>&1 || { cat "$tree.configure.log" >&2; exit 1; }
  cmake --build "$tree" -j "$jobs" >"$tree.build.log" 2>&1 || { tail -50 "$tree.build.log" >&2; exit 1; }
  cmake --install "$tree" >/dev/null
}

build_freetype() {
  local tree
  tree="$(fetch_debian_source freetype "$2/src")"
  # Only the font rasteriser the overlays need, as for Windows.
  web_cmake "$tree" "$2/build" "$1" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_ogre() {
  local tree
  tree="$(fetch_debian_source ogre-1.12 "$2/src")"
  # The source tree's sample code is not ours to use: gone before anything
  # reads it.
  rm -rf "$tree/Samples"
  patch -R -p1 -s -d "$tree" <"$tree/debian/patches/use-system-imgui.diff"
  # Our changes to the engine for this build (the patch says why).
  patch -p1 -s --forward -d "$tree" <"$here/tools/web/ogre-emscripten.patch"
  # What the demo uses and nothing else: the core, the GLES2 render system,
  # overlays (with FreeType), terrain, the Octree scene manager, particles,
  # the PNG codec, and the shader generator for what the desktop draws
  # with the fixed pipeline. All static: one WebAssembly module.
  # Exceptions carry the engine's errors up to the page: it catches them.
  web_cmake "$tree" "$2/build" "$1" -DCMAKE_UNITY_BUILD=ON -DOGRE_STATIC=ON \
    -DCMAKE_CXX_FLAGS="-fexceptions" \
    -DOGRE_BUILD_DEPENDENCIES=OFF -DOGRE_CONFIG_ENABLE_ZIP=OFF -DOGRE_CONFIG_THREADS=0 \
    -DOGRE_BUILD_SAMPLES=OFF -DOGRE_INSTALL_SAMPLES=OFF -DOGRE_BUILD_TOOLS=OFF -DOGRE_INSTALL_TOOLS=OFF \
    -DOGRE_BUILD_TESTS=OFF -DOGRE_INSTALL_DOCS=OFF -DOGRE_ENABLE_PRECOMPILED_HEADERS=OFF \
    -DOGRE_BUILD_COMPONENT_PYTHON=OFF -DOGRE_BUILD_COMPONENT_JAVA=OFF -DOGRE_BUILD_COMPONENT_CSHARP=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_GLES2=ON -DOGRE_BUILD_RENDERSYSTEM_GL=OFF -DOGRE_BUILD_RENDERSYSTEM_GL3PLUS=OFF \
    -DOGRE_BUILD_PLUGIN_OCTREE=ON -DOGRE_BUILD_PLUGIN_PFX=ON -DOGRE_BUILD_PLUGIN_STBI=ON \
    -DOGRE_BUILD_PLUGIN_BSP=OFF -DOGRE_BUILD_PLUGIN_PCZ=OFF -DOGRE_BUILD_PLUGIN_DOT_SCENE=OFF \
    -DOGRE_BUILD_PLUGIN_ASSIMP=OFF -DOGRE_BUILD_PLUGIN_CG=OFF -DOGRE_BUILD_PLUGIN_FREEIMAGE=OFF \
    -DOGRE_BUILD_PLUGIN_EXRCODEC=OFF \
    -DOGRE_BUILD_COMPONENT_OVERLAY=ON -DOGRE_BUILD_COMPONENT_OVERLAY_IMGUI=OFF \
    -DOGRE_BUILD_COMPONENT_TERRAIN=ON -DOGRE_BUILD_COMPONENT_RTSHADERSYSTEM=ON \
    -DOGRE_BUILD_RTSHADERSYSTEM_SHADERS=ON \
    -DOGRE_BUILD_COMPONENT_BITES=ON -DOGRE_BUILD_COMPONENT_PAGING=OFF \
    -DOGRE_BUILD_COMPONENT_MESHLODGENERATOR=OFF -DOGRE_BUILD_COMPONENT_VOLUME=OFF \
    -DOGRE_BUILD_COMPONENT_PROPERTY=OFF -DOGRE_BUILD_COMPONENT_HLMS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_Doxygen=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_SWIG=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON
  # The shader generator's library: the engine reads it at run time, so
  # the page packs it with the media.
  mkdir -p "$1/media/RTShaderLib"
  cp -r "$tree/Media/RTShaderLib/GLSL" "$1/media/RTShaderLib/"
}

# OIS's core with a web platform (the patch) whose input manager the
# framework supplies: devices of its own, fed by the browser's events.
build_ois() {
  local tree
  tree="$(third_party_tree ois "$2")"
  cp "$here/tools/web/ois/CMakeLists.txt" "$tree/"
  patch -p1 -s --forward -d "$tree" <"$here/tools/web/ois-web.patch"
  web_cmake "$tree" "$2/build" "$1" -DCMAKE_CXX_FLAGS="-fexceptions"
}

build_dependency freetype "$(source_version freetype)" "$freetype_recipe" build_freetype
build_dependency ogre "$(source_version ogre-1.12)" "$ogre_recipe" build_ogre
build_dependency ois "$(third_party_version ois)" "$ois_recipe" build_ois
exec 9>&-

[ "${VORLAN_WEB_DEPS_ONLY:-}" = 1 ] && exit 0

build_native_mediagen

echo "web build: the page, into $build/page"
forget_dependencies_if_changed "$build"
ogre_prefix="$(echo "$deps" | tr ';' '\n' | grep "/ogre-")"
emcmake cmake -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DVORLAN_NATIVE_MEDIAGEN="$mediagen" \
  -DVORLAN_WEB_ENGINE_MEDIA="$ogre_prefix/media" \
  "${launcher[@]}" >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
# The demo's page, and the flight benchmark's beside it (benchmark.html).
cmake --build "$build" --target VorlanDemo flight_benchmark -j "$jobs"

page="$build/page"
echo "web build: $page ($(du -ch "$page"/VorlanDemo.* | tail -1 | cut -f1) to download)"
[ -n "$build_only" ] && exit 0

# A static server on this machine only; Ctrl-C ends it.
echo "web build: serving the demo at http://127.0.0.1:$port/ (Ctrl-C ends it)"
echo "web build: the flight benchmark is http://127.0.0.1:$port/benchmark.html (?seconds=S flies S seconds)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page"
