#!/usr/bin/env bash
# The releases the cross builds take from outside Debian: found in the
# local folder without a network, refused when their contents differ, and
# with neither folder nor network the build stops at once, saying what to
# do. The network is taken away by running in a network namespace of its
# own.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="${VORLAN_TEST_WORK_DIR:-/tmp}/third-party-$$"
rm -rf "$work"; mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
no_network_answer_seconds=30

unshare -n true 2>/dev/null || { echo "SKIP: no network namespace to be made here"; exit 77; }

# fetch FOLDER NAME: the build's lookup of NAME, offline, with FOLDER as
# the local folder; its output and errors in $work/out.
fetch() {
  local folder="$1" name="$2"
  rm -rf "$work/tree"
  VORLAN_THIRD_PARTY="$folder" timeout "$no_network_answer_seconds" unshare -n bash -c \
    'set -euo pipefail; here="$1"; label="test build"; source "$here/tools/third-party/fetch.sh"; third_party_tree "$2" "$3"' \
    _ "$root" "$name" "$work/tree" >"$work/out" 2>&1
}
field() { awk -F'\t' -v n="$1" -v c="$2" '!/^#/ && $1 == n { print $c; exit }' "$root/tools/third-party/releases.tsv"; }

echo "== No folder, no network: one message naming the address, the hash and the variable"
for name in ois openal-soft; do
  started=$SECONDS
  fetch "$work/nowhere" "$name" && fail "$name: the lookup succeeded with nothing to find"
  [ $((SECONDS - started)) -lt 10 ] || fail "$name: the lookup took $((SECONDS - started)) s to give up"
  for word in "$(field "$name" 3)" "$(field "$name" 4)" VORLAN_THIRD_PARTY; do
    grep -qF -- "$word" "$work/out" || { cat "$work/out"; fail "$name: the message does not name $word"; }
  done
done

# The releases themselves: the local folder's, else downloaded once (a
# clone with network and no folder); with neither, the offline cases
# below cannot run.
releases="${VORLAN_THIRD_PARTY:-$root/../shared/third_party}"
for name in ois openal-soft; do
  archive="$name-$(field "$name" 2).tar.gz"
  if [ ! -f "$releases/$archive" ]; then
    mkdir -p "$work/downloaded"; releases="$work/downloaded"
    curl --fail --location --silent --connect-timeout 15 --max-time 600 \
      --output "$releases/$archive" "$(field "$name" 3)" ||
      { echo "SKIP: no local copy of $archive and no download"; exit 77; }
  fi
done

echo "== The folder's copy is used without network, and a re-compressed one too"
for name in ois openal-soft; do
  archive="$name-$(field "$name" 2).tar.gz"
  fetch "$releases" "$name" || { cat "$work/out"; fail "$name: the folder's copy was not used"; }
  [ -d "$(tail -1 "$work/out")" ] || fail "$name: no unpacked tree named: $(tail -1 "$work/out")"
  mkdir -p "$work/recompressed/unpacked"
  tar -xzf "$releases/$archive" -C "$work/recompressed/unpacked"
  tar -C "$work/recompressed/unpacked" -cf - . | gzip -1 >"$work/recompressed/$archive"
  rm -rf "$work/recompressed/unpacked"
  fetch "$work/recompressed" "$name" || { cat "$work/out"; fail "$name: a re-compressed copy was refused"; }
done

echo "== A tampered copy is refused, naming the file and both hashes"
name=ois
archive="$name-$(field "$name" 2).tar.gz"
tampered="$work/tampered"
mkdir -p "$tampered/unpacked"
tar -xzf "$releases/$archive" -C "$tampered/unpacked"
header="$(find "$tampered/unpacked" -name OISKeyboard.h | head -1)"
[ -f "$header" ] || fail "no OISKeyboard.h in $archive"
echo "// one line more" >>"$header"
tar -C "$tampered/unpacked" -czf "$tampered/$archive" .
fetch "$tampered" "$name" && fail "a tampered copy was accepted"
grep -qF "$tampered/$archive" "$work/out" || { cat "$work/out"; fail "the refusal does not name the file"; }
[ "$(grep -oE '[0-9a-f]{64}' "$work/out" | sort -u | wc -l)" -eq 2 ] ||
  { cat "$work/out"; fail "the refusal does not give both hashes"; }
grep -qF "$(field "$name" 4)" "$work/out" || fail "the refusal does not give the pinned hash"

echo "all third-party cases passed"
