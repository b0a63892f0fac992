# The cache of cross-built dependencies, shared by tools/windows/build.sh
# and tools/web.sh (sourced). Each dependency is built once into a folder
# of the cache named by its version, its recipe's number and the compiler's
# version; a new one of any builds it again and drops the older folders.
# The sourcing script sets:
#   label             how its messages begin ("windows build", ...)
#   cache             the cache folder
#   compiler_version  the cross compiler's name and version
# and gets `deps`, the ;-list of the prefixes of what it built or found,
# and the two steps every cross build takes after it (at the end).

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

# build_native_mediagen: builds the media generator natively in build/
# (the media are the same files on every platform) and sets `mediagen` to
# its path. The sourcing script sets `here` and `jobs`.
build_native_mediagen() {
  local native="$here/build"
  if [ ! -e "$native/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$native" >/dev/null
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
