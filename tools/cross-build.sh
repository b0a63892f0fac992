# What the Windows and the browser builds share (sourced by
# tools/windows/build.sh and tools/web/build.sh): the cache of cross-built
# dependencies, the way each is built with CMake, the dependencies both
# build alike (FreeType, the engine's common options, OIS's release), and
# the steps every cross build takes after them.
#
# Each dependency is built once into a folder of the cache named by its
# version, its recipe's number and the compiler's version; a new one of
# any builds it again and drops the older folders.
# The sourcing script sets:
#   here              the checkout
#   label             how its messages begin ("windows build", ...)
#   cache             the cache folder
#   compiler_version  the cross compiler's name and version
#   configure         the command that configures a CMake tree for the
#                     platform (an array: (cmake) or (emcmake cmake))
#   platform_cmake_options, a function that sets the array
#   platform_options: the platform's CMake options, which may name `deps`
# and gets `deps`, the ;-list of the prefixes of what it built or found.

jobs="$(nproc)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

mkdir -p "$cache"
# One build of the cache at a time (a test run and a user's build may meet);
# release_cache_lock ends it.
exec 9>"$cache/.lock"
flock 9
release_cache_lock() { exec 9>&-; }

source "$here/tools/third-party/fetch.sh"

# The version apt would fetch of a Debian source package.
source_version() {
  apt-get source --print-uris "$1" 2>/dev/null | sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -1
}

# fetch_debian_source PACKAGE FOLDER: unpacks the package's source (with
# Debian's patches) into FOLDER and prints the path of its tree.
fetch_debian_source() {
  mkdir -p "$2"
  (cd "$2" && apt-get source -q "$1" >apt-source.log 2>&1) || {
    cat "$2/apt-source.log" >&2
    echo "$label: cannot fetch the source of $1 (has tools/setup.sh added the source entries?)" >&2
    exit 1
  }
  find "$2" -mindepth 1 -maxdepth 1 -type d | head -1
}

# build_dependency NAME VERSION RECIPE FUNCTION: runs FUNCTION PREFIX WORK
# unless the cache holds this version already, and adds the prefix to deps.
deps=""
build_dependency() {
  local key="$1-$2-r$3-$compiler_version" build_function="$4"
  local prefix="$cache/$key" work="$cache/work-$1"
  if [ ! -e "$prefix/.complete" ]; then
    echo "$label: building $key (once; cached in $cache)"
    local started=$SECONDS
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    "$build_function" "$prefix" "$work"
    touch "$prefix/.complete"
    rm -rf "$work"
    # Older versions of the same dependency are of no more use.
    find "$cache" -mindepth 1 -maxdepth 1 -type d -name "$1-*" ! -name "$key" -exec rm -rf {} +
    echo "$label: $key built in $((SECONDS - started)) s"
  fi
  deps="${deps:+$deps;}$prefix"
}

# dependency_cmake SOURCE BUILD PREFIX [OPTIONS...]: configures, builds
# and installs one dependency for the platform.
dependency_cmake() {
  local source="$1" tree="$2" prefix="$3"
  shift 3
  platform_cmake_options
  "${configure[@]}" -S "$source" -B "$tree" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${platform_options[@]}" "${launcher[@]}" "$@" >"$tree.configure.log" 2>&1 ||
    { cat "$tree.configure.log" >&2; exit 1; }
  cmake --build "$tree" -j "$jobs" >"$tree.build.log" 2>&1 || { tail -50 "$tree.build.log" >&2; exit 1; }
  cmake --install "$tree" >/dev/null
}

# build_freetype PREFIX WORK: only the font rasteriser the overlays need:
# no compressed fonts, no PNG glyphs, no shaping, so FreeType needs
# nothing else.
build_freetype() {
  local tree
  tree="$(fetch_debian_source freetype "$2/src")"
  dependency_cmake "$tree" "$2/build" "$1" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# What the demo uses of the engine on every platform, and nothing else:
# the core, overlays (with FreeType), terrain, the Octree scene manager,
# particles, the PNG codec and Bites. Each platform adds its render system.
engine_common_options=(
  -DCMAKE_UNITY_BUILD=ON
  -DOGRE_BUILD_DEPENDENCIES=OFF -DOGRE_CONFIG_ENABLE_ZIP=OFF
  -DOGRE_BUILD_SAMPLES=OFF -DOGRE_INSTALL_SAMPLES=OFF -DOGRE_BUILD_TOOLS=OFF -DOGRE_INSTALL_TOOLS=OFF
  -DOGRE_BUILD_TESTS=OFF -DOGRE_INSTALL_DOCS=OFF
  -DOGRE_BUILD_COMPONENT_PYTHON=OFF -DOGRE_BUILD_COMPONENT_JAVA=OFF -DOGRE_BUILD_COMPONENT_CSHARP=OFF
  -DOGRE_BUILD_PLUGIN_OCTREE=ON -DOGRE_BUILD_PLUGIN_PFX=ON -DOGRE_BUILD_PLUGIN_STBI=ON
  -DOGRE_BUILD_PLUGIN_BSP=OFF -DOGRE_BUILD_PLUGIN_PCZ=OFF -DOGRE_BUILD_PLUGIN_DOT_SCENE=OFF
  -DOGRE_BUILD_PLUGIN_ASSIMP=OFF -DOGRE_BUILD_PLUGIN_CG=OFF -DOGRE_BUILD_PLUGIN_FREEIMAGE=OFF
  -DOGRE_BUILD_PLUGIN_EXRCODEC=OFF
  -DOGRE_BUILD_COMPONENT_OVERLAY=ON -DOGRE_BUILD_COMPONENT_OVERLAY_IMGUI=OFF
  -DOGRE_BUILD_COMPONENT_TERRAIN=ON -DOGRE_BUILD_COMPONENT_BITES=ON
  -DOGRE_BUILD_COMPONENT_PAGING=OFF -DOGRE_BUILD_COMPONENT_MESHLODGENERATOR=OFF
  -DOGRE_BUILD_COMPONENT_VOLUME=OFF -DOGRE_BUILD_COMPONENT_PROPERTY=OFF -DOGRE_BUILD_COMPONENT_HLMS=OFF
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_Doxygen=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_SWIG=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON
)

# build_engine PREFIX WORK PATCH [OPTIONS...]: the engine from Debian's
# source with our PATCH (it says why), the common options and the
# platform's; sets engine_tree to its source tree.
build_engine() {
  local prefix="$1" work="$2" our_patch="$3"
  shift 3
  engine_tree="$(fetch_debian_source ogre-1.12 "$work/src")"
  # The source tree's sample code is not ours to use: gone before anything
  # reads it. Debian's tree no longer builds it; the folder goes all the same.
  rm -rf "$engine_tree/Samples"
  # Debian builds the overlays' immediate-mode UI against its own imgui;
  # the demo needs no such UI, so Debian's change goes back out.
  patch -R -p1 -s -d "$engine_tree" <"$engine_tree/debian/patches/use-system-imgui.diff"
  patch -p1 -s --forward -d "$engine_tree" <"$our_patch"
  dependency_cmake "$engine_tree" "$work/build" "$prefix" "${engine_common_options[@]}" "$@"
}

# build_ois_release PREFIX WORK CMAKELISTS PATCH [OPTIONS...]: OIS 1.3's
# release, which ships no CMake build of its own: CMAKELISTS goes into its
# tree, then our PATCH unless it is "".
build_ois_release() {
  local prefix="$1" work="$2" cmake_lists="$3" our_patch="$4"
  shift 4
  local tree
  tree="$(third_party_tree ois "$work")"
  cp "$cmake_lists" "$tree/CMakeLists.txt"
  [ -n "$our_patch" ] && patch -p1 -s --forward -d "$tree" <"$our_patch"
  dependency_cmake "$tree" "$work/build" "$prefix" "$@"
}

# build_native_mediagen: builds the media generator natively in build/
# (the media are the same files on every platform) and sets `native` to
# that folder and `mediagen` to its path.
build_native_mediagen() {
  native="$here/build"
  if [ ! -e "$native/CMakeCache.txt" ]; then
    # A Ninja folder, as tools/build.sh makes it.
    CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}" cmake -S "$here" -B "$native" >/dev/null
  fi
  cmake --build "$native" --target mediagen -j "$jobs" >/dev/null
  mediagen="$native/tools/mediagen/mediagen"
}

# forget_dependencies_if_changed BUILD: a build folder remembers where it
# found the dependencies; after one of them changed, it has to look again.
forget_dependencies_if_changed() {
  mkdir -p "$1"
  if [ "$(cat "$1/dependencies.txt" 2>/dev/null)" != "$deps" ]; then
    rm -f "$1/CMakeCache.txt"
    echo "$deps" >"$1/dependencies.txt"
  fi
}
