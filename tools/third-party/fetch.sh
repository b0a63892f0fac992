# The releases the cross builds take from outside Debian (sourced by
# tools/cross-build.sh). Each is looked for in a local folder, then
# downloaded from its upstream address; either way its unpacked contents
# must hash to the value pinned in releases.tsv.
#   VORLAN_THIRD_PARTY  the local folder, holding NAME-VERSION.tar.gz
#                       (default ../shared/third_party beside the checkout)
# The sourcing script sets `here` and `label`.

third_party_table="$here/tools/third-party/releases.tsv"
third_party_folder="${VORLAN_THIRD_PARTY:-$here/../shared/third_party}"
# A network that does not answer must not hold the build.
download_connect_seconds=15
download_total_seconds=600

# release_field NAME COLUMN: one column of NAME's line in the table.
release_field() {
  awk -F'\t' -v name="$1" -v column="$2" '!/^#/ && $1 == name { print $column; exit }' "$third_party_table"
}

# third_party_version NAME: the release's version and the start of its
# pinned hash, for naming what is built from it.
third_party_version() {
  echo "$(release_field "$1" 2)-$(release_field "$1" 4 | cut -c1-12)"
}

# contents_hash TREE PATH...: SHA-256 over the files under the paths, each
# by its path in the tree and the hash of its contents.
contents_hash() {
  local tree="$1"
  shift
  (cd "$tree" && find "$@" -type f -print0 2>/dev/null | LC_ALL=C sort -z | xargs -0 -r sha256sum) |
    sha256sum | cut -c1-64
}

# third_party_tree NAME WORK: unpacks the release into WORK, from the local
# folder or downloaded, checks its contents and prints the tree's path.
third_party_tree() {
  local name="$1" work="$2"
  local version address pinned paths
  version="$(release_field "$name" 2)"
  address="$(release_field "$name" 3)"
  pinned="$(release_field "$name" 4)"
  paths="$(release_field "$name" 5)"
  local archive="$third_party_folder/$name-$version.tar.gz"
  mkdir -p "$work/unpacked"
  if [ ! -f "$archive" ]; then
    echo "$label: no $archive; downloading $address" >&2
    archive="$work/$name-$version.tar.gz"
    if ! curl --fail --location --silent --show-error --connect-timeout "$download_connect_seconds" \
              --max-time "$download_total_seconds" --output "$archive" "$address" 2>"$work/download.log"; then
      echo "$label: cannot get $name $version: it is not in $third_party_folder" \
           "and $address cannot be downloaded ($(tail -1 "$work/download.log")). Put the release" \
           "there as $name-$version.tar.gz (contents SHA-256 $pinned), or set VORLAN_THIRD_PARTY" \
           "to a folder that holds it." >&2
      exit 1
    fi
  fi
  if ! tar -xzf "$archive" -C "$work/unpacked" 2>"$work/unpack.log"; then
    echo "$label: $archive is no tar.gz archive: $(tail -1 "$work/unpack.log")" >&2
    exit 1
  fi
  local tree actual
  tree="$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d | head -1)"
  actual="$(contents_hash "${tree:-$work/unpacked}" $paths)"
  if [ "$actual" != "$pinned" ]; then
    echo "$label: $archive is refused: its contents hash to $actual, but $name $version's are $pinned" >&2
    exit 1
  fi
  echo "$tree"
}
