#!/usr/bin/env bash
# How the flight's cost grows with the work: this checkout's flight
# benchmark (built in its build/ folder) flown in a bigger window and over
# bigger worlds, all in one run, round by round in turns, so that whatever
# else loads the machine weighs on every case alike. The bigger worlds are
# the demo's terrain made finer by mediagen (the demo itself keeps 513
# vertices a side). For each case it prints the median of its rounds and
# the ratio to the demo's own case (800 x 600, 513).
#
#   bench/growth.sh [--rounds N] [--seconds S] [--keep DIR]
#
#   --rounds N      flights of each case (default 3)
#   --seconds S     fly only the first S seconds of the flight
#   --keep DIR      keep every run's output (and its Ogre.log) in DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

rounds=3
seconds=
keep=
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds)  rounds="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --keep)    keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)         echo "usage: bench/growth.sh [--rounds N] [--seconds S] [--keep DIR]" >&2; exit 2 ;;
  esac
done

# The cases: name, window, terrain vertices a side.
cases=(
  "800x600,513:800x600:513"
  "1280x720,513:1280x720:513"
  "1920x1080,513:1920x1080:513"
  "800x600,1025:800x600:1025"
  "800x600,2049:800x600:2049"
  "800x600,4097:800x600:4097"
)
# Large enough for the largest window.
export VORLAN_SCREEN=1920x1080

echo "Building the benchmark ..."
cmake --build "$here/build" --target flight_benchmark mediagen -j 2 >/dev/null
bench="$(find "$here/build" -name flight_benchmark -type f -perm -u+x | head -1)"
mediagen="$(find "$here/build" -name mediagen -type f -perm -u+x | head -1)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/vorlan-growth.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
out="${keep:-$scratch/runs}"
mkdir -p "$out"

echo "Making the bigger worlds ..."
for size in 1025 2049 4097; do
  "$mediagen" --terrain "$scratch/terrain-$size" "$size"
done

run() {   # run CASE ROUND
  local name window size args=()
  IFS=: read -r name window size <<<"$1"
  [ "$window" != 800x600 ] && args+=(--window "$window")
  [ "$size" != 513 ] && args+=(--terrain "$scratch/terrain-$size")
  [ -n "$seconds" ] && args+=(--seconds "$seconds")
  "$here/tools/with-display.sh" "$bench" "${args[@]}" --log "$out/$name-$2.log" >"$out/$name-$2.txt" 2>&1 \
    || { echo "growth: the $name case failed:" >&2; tail -20 "$out/$name-$2.txt" >&2; exit 1; }
}

# Mesa keeps the shaders it compiles between runs: a short flight first.
echo "Warming up ..."
measured_seconds="$seconds"
seconds=1
run "${cases[0]}" warmup
seconds="$measured_seconds"

for round in $(seq 1 "$rounds"); do
  echo "Round $round of $rounds ..."
  # Each round in another order, so that no case always follows the same one.
  for i in $(seq 0 $((${#cases[@]} - 1))); do
    run "${cases[$(( (i + round - 1) % ${#cases[@]} ))]}" "$round"
  done
done

figure() {   # figure FILE KEY
  grep '^{' "$1" | grep -o "\"$2\": [-0-9.]*" | awk '{print $2}'
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
measured() {  # measured CASE-NAME KEY
  for round in $(seq 1 "$rounds"); do figure "$out/$1-$round.txt" "$2"; done | grep . | median
}

echo
echo "Flight benchmark as the work grows, $rounds rounds each${seconds:+, first $seconds s of the flight}," \
     "load average now $(cut -d' ' -f1-3 /proc/loadavg)"
echo "  $(git -C "$here" rev-parse --short HEAD)$(git -C "$here" diff --quiet HEAD || echo ', changed'); ratios are to 800x600 over 513 vertices"
echo
printf '%-16s %7s %9s %7s %9s %7s %9s %7s %9s %8s\n' "window, world" pixels "frame ms" ratio "cpu ms" ratio \
  "start s" ratio triangles "peak MB"
base_frame=$(measured "800x600,513" frame_ms_median)
base_cpu=$(measured "800x600,513" cpu_ms_median)
base_start=$(measured "800x600,513" startup_s)
for entry in "${cases[@]}"; do
  IFS=: read -r name window size <<<"$entry"
  awk -v n="$name" -v w="$window" \
      -v f="$(measured "$name" frame_ms_median)" -v bf="$base_frame" \
      -v c="$(measured "$name" cpu_ms_median)" -v bc="$base_cpu" \
      -v s="$(measured "$name" startup_s)" -v bs="$base_start" \
      -v t="$(measured "$name" triangles)" -v m="$(measured "$name" peak_rss_mb)" 'BEGIN {
    split(w, d, "x")
    printf "%-16s %7.2f %9.2f %7.2f %9.2f %7.2f %9.3f %7.2f %9.0f %8.1f\n", n, d[1] * d[2] / 480000,
           f, f / bf, c, c / bc, s, s / bs, t, m
  }'
done
echo
echo "pixels: the window's pixels over 800 x 600's"
# A world prepared at start: the demo's own (too small to gain from
# prepared data), or a bigger one whose data did not fit, whose start is
# then no figure of the loaded case.
for entry in "${cases[@]}"; do
  IFS=: read -r name window size <<<"$entry"
  refused="$(grep -h "the terrain is prepared from its heights" "$out/$name"-[0-9]*.log 2>/dev/null | head -1 || true)"
  if [ -n "$refused" ]; then echo "$name: ${refused#*: }"; fi
done
[ -n "$keep" ] && echo "Every run's output is in $keep"
exit 0
