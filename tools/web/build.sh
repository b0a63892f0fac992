#!/usr/bin/env bash
# Builds the demo for the browser (WebAssembly on WebGL) and serves it:
#   tools/web/build.sh [--build-only] [BUILD_FOLDER]     (default: build-web)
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
here="$(cd "$(dirname "$0")/../.." && pwd)"
build_only=
if [ "${1:-}" = --build-only ]; then build_only=1; shift; fi
build="${1:-$here/build-web}"
cache="${VORLAN_WEB_CACHE:-${XDG_CACHE_HOME:-$(echo ~)/.cache}/vorlan-web}"
port="${VORLAN_WEB_PORT:-8031}"

# Debian's emcc runs its JavaScript tools with node, which finds Debian's
# acorn only here.
export NODE_PATH=/usr/share/nodejs

# Raised whenever a dependency's recipe below changes, so that the cache
# does not keep what the old recipe built.
freetype_recipe=1
ogre_recipe=1
ois_recipe=1

label="web build"
compiler_version="emcc$(emcc -dumpversion)"
configure=(emcmake cmake)
platform_cmake_options() {
  platform_options=(-DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps")
}
source "$here/tools/cross-build.sh"

# The GLES2 render system (WebGL 2), with the shader generator for what the
# desktop draws with the fixed pipeline. All static: one WebAssembly
# module. Exceptions carry the engine's errors up to the page: it catches
# them.
build_ogre() {
  build_engine "$1" "$2" "$here/tools/web/ogre-emscripten.patch" \
    -DOGRE_STATIC=ON -DCMAKE_CXX_FLAGS="-fexceptions" \
    -DOGRE_CONFIG_THREADS=0 -DOGRE_ENABLE_PRECOMPILED_HEADERS=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_GLES2=ON -DOGRE_BUILD_RENDERSYSTEM_GL=OFF -DOGRE_BUILD_RENDERSYSTEM_GL3PLUS=OFF \
    -DOGRE_BUILD_COMPONENT_RTSHADERSYSTEM=ON -DOGRE_BUILD_RTSHADERSYSTEM_SHADERS=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON
  # The shader generator's library: the engine reads it at run time, so
  # the page packs it with the media.
  mkdir -p "$1/media/RTShaderLib"
  cp -r "$engine_tree/Media/RTShaderLib/GLSL" "$1/media/RTShaderLib/"
}

# OIS's core with a web platform (the patch) whose input manager the
# framework supplies: devices of its own, fed by the browser's events.
build_ois() {
  build_ois_release "$1" "$2" "$here/tools/web/ois/CMakeLists.txt" "$here/tools/web/ois-web.patch" \
    -DCMAKE_CXX_FLAGS="-fexceptions"
}

build_dependency freetype "$(source_version freetype)" "$freetype_recipe" build_freetype
build_dependency ogre "$(source_version ogre-1.12)" "$ogre_recipe" build_ogre
build_dependency ois "$(third_party_version ois)" "$ois_recipe" build_ois
release_cache_lock

[ "${VORLAN_WEB_DEPS_ONLY:-}" = 1 ] && exit 0

build_native_mediagen

echo "web build: the page, into $build/page"
forget_dependencies_if_changed "$build"
ogre_prefix="$(echo "$deps" | tr ';' '\n' | grep "/ogre-")"
platform_cmake_options
"${configure[@]}" -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release "${platform_options[@]}" \
  -DVORLAN_NATIVE_MEDIAGEN="$mediagen" -DVORLAN_NATIVE_BUILD="$native" \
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
