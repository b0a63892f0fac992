# Helpers for the reliability tests of the real program: damaging one file
# of a workspace and checking that nothing else changed. Source it after
# the harness's e2e.sh.

# Replaces a linked-in file or folder of the workspace by a real copy, so
# that the test can damage it without touching the run directory. A file
# inside a linked folder gets that folder made real first, as a tree of
# links.
own() {
  local path="$1" top="${1%%/*}"
  if [ -L "$top" ] && [ -d "$top" ]; then
    rm "$top"; cp -rs "$VORLAN_RUN_DIR/$top" "$top"
  fi
  if [ -L "$path" ]; then
    rm "$path"; cp "$VORLAN_RUN_DIR/$path" "$path"
  fi
}

# Bytes that are no text and no valid file of any kind the program reads:
# the middle of a compressed image, the same on every run.
garbage() {
  own "$1"
  tail -c +200 "$VORLAN_RUN_DIR/media/terrain/terrain_detail.png" | head -c 3000 >"$1"
}

remove() { own "$1"; rm -f "$1"; }

# Edits a file in place: edit FILE SED-SCRIPT.
edit() { own "$1"; sed -i "$2" "$1"; }

# Replaces a file by the text given on standard input.
replace() { own "$1"; cat >"$1"; }

# Checksums of everything the program can see in the workspace, links
# followed, so that files of the run directory count as well. Only the
# log and the test's own records are left out.
snapshot() {
  find -L . -type f ! -name Ogre.log ! -name out.txt ! -name err.txt -print0 |
    sort -z | xargs -0 md5sum
}

# Is a window with this exact title mapped now?
window_shown() {
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Waits until the window manager has taken the window on: before that it
# ignores requests about the window, such as a close.
wait_managed() {
  local id i
  id=$(printf '0x%08x' "$1")
  for i in $(seq 1 100); do
    wmctrl -l | grep -q "^$id " && return 0
    sleep 0.1
  done
  fail "the window manager did not take window $id on"
}

# ---- Hostile files: special files, endless and huge ones, false headers.

# Replaces a file by a named pipe that nobody writes: a reader that opens
# it waits for ever.
fifo() { own "$1"; rm -rf "$1"; mkfifo "$1"; }

# Replaces a file by a folder of the same name.
folder() { own "$1"; rm -rf "$1"; mkdir "$1"; }

# Replaces a file by a link to a device that never ends (/dev/zero by default).
endless() { own "$1"; rm -rf "$1"; ln -s "${2:-/dev/zero}" "$1"; }

# Replaces a file by a sparse one of the given size (1G, say): nothing on
# the disk, all of it for a reader.
sparse() { own "$2"; rm -f "$2"; truncate -s "$1" "$2"; }

# Sets keys of terrain.cfg: terrain_keys KEY=VALUE...
terrain_keys() {
  local file=media/terrain/terrain.cfg setting
  own "$file"
  for setting in "$@"; do
    sed -i "s/^${setting%%=*}=.*/$setting/" "$file"
  done
}

# Four bytes of a number, big- or little-endian, as printf escapes.
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# Replaces an image by a header of the given kind (png, bmp or dds) that claims
# WIDTH x HEIGHT pixels, and hardly any pixel data: image_claiming KIND
# WIDTH HEIGHT FILE. Decoded, it would take gigabytes.
image_claiming() {
  local kind="$1" width="$2" height="$3" file="$4"
  own "$file"; rm -f "$file"
  case "$kind" in
    png) printf "\x89PNG\r\n\x1a\n$(be32 13)IHDR$(be32 "$width")$(be32 "$height")\x08\x02\x00\x00\x00$(be32 0)" ;;
    bmp) printf "BM$(le32 54)$(le32 0)$(le32 54)$(le32 40)$(le32 "$width")$(le32 "$height")\x01\x00\x18\x00" ;;
    dds) printf "DDS $(le32 124)$(le32 0x1007)$(le32 "$height")$(le32 "$width")" ;;
  esac >"$file"
  head -c 200 /dev/zero >>"$file"
}

# Caps the memory of every program started from here on, so that a file
# that makes memory run away fails fast instead of swapping the machine.
# A whole flight of a normal build peaks at about 1000 MB of address space
# (Mesa's shader compiler and threads) and 160 MB resident.
# AddressSanitizer reserves terabytes of address space for itself, so a
# sanitized build is capped on resident memory and on the size of one
# allocation instead (a sanitizer report, which fails the test).
limit_memory() {
  local address_space_mb=1600 resident_mb=2000 largest_allocation_mb=512
  if ldd "$VORLAN_RUN_DIR/VorlanDemo" | grep -q libasan; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$resident_mb:malloc_limit_mb=$largest_allocation_mb"
  else
    ulimit -v $((address_space_mb * 1024))
  fi
}

# Replaces a script by one whose blocks nest DEPTH deep: nested SCRIPT DEPTH.
# Every line opens one more block.
nested() {
  own "$1"; rm -f "$1"
  { yes 'overlay_element Deep Panel {' | head -n "$2"; yes '}' | head -n "$2"; } >"$1"
}

# Adds to resource group General a zip archive holding one entry of the
# given name and size, all zeros: a small file that inflates to far more.
# zip_entry NAME SIZE_IN_MB
zip_entry() {
  /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import sys, zipfile
name, megabytes = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile("archive.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    with archive.open(name, "w", force_zip64=True) as entry:
        for _ in range(megabytes):
            entry.write(bytes(1 << 20))
PYTHON
  edit resources.cfg 's/^\[General\]$/&\nZip=archive.zip/'
}

# Sets the vertex count of a mesh's first geometry, leaving its bytes as
# they are: mesh_vertices FILE COUNT.
mesh_vertices() {
  own "$1"
  /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import struct, sys
path, count = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
# Chunks are an id and a length, little-endian; a submesh's own geometry
# follows its material name, its flags and its indices.
def first_geometry(at, end):
    while at + 6 <= end:
        chunk, length = struct.unpack_from("<HI", data, at)
        if chunk == 0x5000:
            return at + 6
        if chunk == 0x4000:
            flags = data.index(b"\n", at + 6) + 1
            (indices,) = struct.unpack_from("<I", data, flags + 1)
            found = first_geometry(flags + 6 + indices * (4 if data[flags + 5] else 2), at + length)
            if found:
                return found
        at += length
# After the header's version line: the mesh chunk's header and one flag.
mesh = data.index(b"\n") + 1
struct.pack_into("<I", data, first_geometry(mesh + 7, len(data)), count)
open(path, "wb").write(data)
PYTHON
}


# Adds the text on standard input at the end of a file: append FILE.
append() { own "$1"; cat >>"$1"; }

# Sets the bounds of a mesh, leaving everything else as it was: the least
# corner, the greatest and the bounding radius.
# mesh_bounds FILE MIN_X MIN_Y MIN_Z MAX_X MAX_Y MAX_Z RADIUS
mesh_bounds() {
  own "$1"
  /usr/bin/python3 - "$@" <<'PYTHON'
import struct, sys
path, values = sys.argv[1], [float(v) for v in sys.argv[2:9]]
data = bytearray(open(path, "rb").read())
mesh = data.index(b"\n") + 1
(length,) = struct.unpack_from("<I", data, mesh + 2)
at = mesh + 7                      # after the mesh chunk's header and its flag
while at + 6 <= mesh + length:
    chunk, size = struct.unpack_from("<HI", data, at)
    if chunk == 0x9000:            # the bounds
        struct.pack_into("<7f", data, at + 6, *values)
    at += size
open(path, "wb").write(data)
PYTHON
}

# Adds to a mesh a second level of detail, generated, whose index ranges
# lie in the buffer of level BUFFER (-1: a buffer of its own, of COUNT
# indices, 16-bit, of which the file holds three at most).
# mesh_detail_level FILE BUFFER COUNT
mesh_detail_level() {
  own "$1"
  /usr/bin/python3 - "$@" <<'PYTHON'
import struct, sys
path, buffer, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = bytearray(open(path, "rb").read())
mesh = data.index(b"\n") + 1
(length,) = struct.unpack_from("<I", data, mesh + 2)
submeshes, at = 0, mesh + 7
while at + 6 <= mesh + length:
    chunk, size = struct.unpack_from("<HI", data, at)
    submeshes += chunk == 0x4000
    at += size
# A level's value, then each submesh's index count, start and buffer.
level = struct.pack("<f", 100.0)
for _ in range(submeshes):
    level += struct.pack("<III", 3, 0, buffer & 0xffffffff)
    if buffer == -1:
        level += struct.pack("<?I", False, count) + bytes(2 * min(count, 3))
level = struct.pack("<HI", 0x8120, 6 + len(level)) + level
# The strategy's name and the number of levels, the mesh itself included.
levels = b"distance_sphere\n" + struct.pack("<H", 2) + level
levels = struct.pack("<HI", 0x8000, 6 + len(levels)) + levels
data[mesh + length:mesh + length] = levels
struct.pack_into("<I", data, mesh + 2, length + len(levels))
open(path, "wb").write(data)
PYTHON
}

# A script's variables and objects that multiply it, level after level,
# or without end; and a text area that the engine cannot copy.
variable_in_itself() {
  printf '%s\n' 'material Itself' '{' '    set $a "$a"' '    technique { pass { ambient $a } }' '}' |
    append media/general/sky.material
}

variables_doubling() {
  local level
  {
    printf '%s\n' 'material Doubled' '{' '    set $v0 "1"'
    for level in $(seq 1 30); do echo "    set \$v$level \"\$v$((level - 1)) \$v$((level - 1))\""; done
    printf '%s\n' '    technique { pass { ambient $v30 } }' '}'
  } | append media/general/sky.material
}

bases_doubling() {
  local level
  {
    echo 'material Doubled0 { technique { pass { lighting off } } }'
    for level in $(seq 1 30); do echo "material Doubled$level : Doubled$((level - 1)) Doubled$((level - 1)) { }"; done
  } | append media/general/sky.material
}

text_area_copied() {
  printf '%s\n' 'template container Panel(Plate)' '{' '    element TextArea(Plate/Text)' '    {' '    }' '}' \
    'template container Panel(Copy) : Plate' '{' '}' | append media/bootstrap/loading.overlay
}

# A particle system whose statement goes on after its block (a quote right
# after the closing brace), with a variable used inside.
block_before_the_end() {
  printf '%s\n' 'particle_system Broken' '{' '    emitter Point' '    {' '        angle $spread' '    }' "}'" |
    append media/ship/jet.particle
}

# A material whose one pass has COUNT texture units: texture_units COUNT.
texture_units() {
  { printf '%s\n' 'material ManyUnits' '{' '    technique' '    {' '        pass' '        {'
    yes '            texture_unit { texture sky_front.png }' | head -n "$1"
    printf '%s\n' '        }' '    }' '}'; } | append media/general/sky.material
}

# A material whose technique has COUNT passes: passes COUNT.
passes() {
  { printf '%s\n' 'material ManyPasses' '{' '    technique' '    {'
    yes '        pass { lighting off }' | head -n "$1"
    printf '%s\n' '    }' '}'; } | append media/general/sky.material
}

# Overlay element templates, each made from the one before and adding a
# child: template_chain DEPTH.
template_chain() {
  local level
  { echo 'template container Panel(Chain0) { }'
    for level in $(seq 1 "$1"); do
      echo "template container Panel(Chain$level) : Chain$((level - 1)) { element Panel(Chain$level/Part) { } }"
    done; } | append media/bootstrap/loading.overlay
}

material_chain() {
  local level
  { echo 'material Chain0 { technique { pass { lighting off } } }'
    for level in $(seq 1 "$1"); do echo "material Chain$level : Chain$((level - 1)) { }"; done; } |
    append media/general/sky.material
}

particle_chain() {
  local level
  { echo 'particle_system Chain0 { quota 10 }'
    for level in $(seq 1 "$1"); do echo "particle_system Chain$level : Chain$((level - 1)) { }"; done; } |
    append media/ship/jet.particle
}

# A second script made from the run directory's FROM, edited by the sed
# script given: second_script FROM TO SED-SCRIPT.
second_script() { sed "$3" "$VORLAN_RUN_DIR/$1" | replace "$2"; }

# Lines put before the first of a file: first_line FILE LINE...
first_line() {
  local file="$1"
  shift
  { printf '%s\n' "$@"; cat "$VORLAN_RUN_DIR/$file"; } | replace "$file"
}
