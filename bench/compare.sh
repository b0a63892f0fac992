#!/usr/bin/env bash
# Compares the flight benchmark of two versions of the demo on this machine,
# in one run: BASE is built in a temporary worktree, HEAD is a commit built
# the same way or, when left out, this checkout as it stands (built in its
# build/ folder). Both are flown alternately, round by round, under one
# virtual display each, so that whatever else loads the machine weighs on
# both alike. For each figure it prints the median of BASE's rounds, of
# HEAD's, their ratio (HEAD / BASE) and the spread of each (max - min over
# median, in per cent). Each version's benchmark flies its own default
# flight (from the flight file bench/flight/benchmark.flight on, a replay
# of the same frames the scripted flight in code gave before it), so the
# benchmark is run with the same options for both.
#
#   bench/compare.sh [--rounds N] [--seconds S] [--keep DIR] [--screenshots DIR] BASE [HEAD]
#
#   --rounds N          full flights of each version (default 3)
#   --seconds S         fly only the first S seconds of the flight
#   --keep DIR          keep every run's output in DIR
#   --screenshots DIR   keep the benchmark's frames of both versions' first
#                       round in DIR/base and DIR/head, with each pair side
#                       by side in DIR/pairs, count the pixels that differ
#                       and measure each pair's structural similarity (SSIM)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

# A frame of HEAD may differ from BASE's, but keeps at least this SSIM,
# and the frames together at least this mean.
SSIM_BUDGET=0.92
SSIM_MEAN_BUDGET=0.95

rounds=3
seconds=
keep=
shots=
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds)  rounds="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --keep)    keep="$2"; shift 2 ;;
    --screenshots) shots="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*)        echo "compare: unknown option $1" >&2; exit 2 ;;
    *)         positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 2 ] \
  || { echo "usage: bench/compare.sh [--rounds N] [--seconds S] [--keep DIR] [--screenshots DIR] BASE [HEAD]" >&2; exit 2; }
base_rev="${positional[0]}"
head_rev="${positional[1]:-}"

# The pairs are scored at the end: find out now, not after the flights,
# whether they can be.
if [ -n "$shots" ] && ! /usr/bin/python3 "$here/bench/ssim.py" --check; then
  echo "compare: --screenshots scores the frames with bench/ssim.py, which needs python3-skimage" \
       "(tools/setup.sh --all installs it)" >&2
  exit 1
fi

export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$here")}" CCACHE_NOHASHDIR=1

# Beside the checkouts, so that ccache (with its base folder there) reuses
# the objects any checkout has compiled; elsewhere when that is read-only.
scratch="$(mktemp -d "$CCACHE_BASEDIR/.vorlan-compare.XXXXXX" 2>/dev/null \
           || mktemp -d "${TMPDIR:-/tmp}/vorlan-compare.XXXXXX")"
# The worktrees are made in command substitutions, so the list of them
# lives in the scratch folder rather than in a variable of this shell.
cleanup() {
  while read -r tree; do
    git -C "$here" worktree remove --force "$tree" >/dev/null 2>&1 || true
  done < <(cat "$scratch/worktrees" 2>/dev/null)
  rm -rf "$scratch"
  git -C "$here" worktree prune >/dev/null 2>&1 || true
}
trap cleanup EXIT

# Builds the benchmark of a source tree into BUILD; prints its path.
build_benchmark() {
  local source="$1" build="$2" log="$scratch/$(basename "$2").log"
  # A temporary checkout builds no tests; this checkout's build keeps its settings.
  local options=()
  [ "$source" != "$here" ] && options+=(-DBUILD_TESTING=OFF)
  cmake -S "$source" -B "$build" "${options[@]}" >/dev/null
  cmake --build "$build" --target flight_benchmark -j "$(nproc)" >"$log" 2>&1 \
    || { echo "compare: building $source failed, see the end of its log:" >&2; tail -20 "$log" >&2; return 1; }
  find "$build" -name flight_benchmark -type f -perm -u+x | head -1
}

# A commit in a temporary worktree outside the repository's checkouts.
checkout() {
  local rev="$1" tree="$scratch/$2"
  git -C "$here" worktree add --detach "$tree" "$rev" >/dev/null 2>&1 \
    || { echo "compare: no such commit: $rev" >&2; return 1; }
  echo "$tree" >>"$scratch/worktrees"
  echo "$tree"
}

echo "Building BASE ($base_rev) ..."
base_bench="$(build_benchmark "$(checkout "$base_rev" base)" "$scratch/base-build")"
if [ -n "$head_rev" ]; then
  echo "Building HEAD ($head_rev) ..."
  head_bench="$(build_benchmark "$(checkout "$head_rev" head)" "$scratch/head-build")"
  head_name="$head_rev"
else
  echo "Building HEAD (this checkout as it stands) ..."
  head_bench="$(build_benchmark "$here" "$here/build")"
  head_name="this checkout ($(git -C "$here" rev-parse --short HEAD)$(git -C "$here" diff --quiet HEAD || echo ', changed'))"
fi

out="${keep:-$scratch/runs}"
mkdir -p "$out"
args=()
[ -n "$seconds" ] && args+=(--seconds "$seconds")

run() {   # run VERSION ROUND
  local bench="$base_bench" extra=()
  [ "$1" = head ] && bench="$head_bench"
  [ -n "$shots" ] && [ "$2" = 1 ] && extra=(--screenshots "$shots/$1")
  "$here/tools/with-display.sh" "$bench" "${args[@]}" "${extra[@]}" >"$out/$1-$2.txt" 2>&1 \
    || { echo "compare: the $1 benchmark failed:" >&2; tail -20 "$out/$1-$2.txt" >&2; exit 1; }
}

# Mesa keeps the shaders it compiles between runs: a short flight of each
# first, so that no measured start-up pays for compiling them.
echo "Warming up ..."
args_measured=("${args[@]}")
args=(--seconds 1)
run base warmup
run head warmup
args=("${args_measured[@]}")

# Alternate which goes first, so that neither always follows the other.
for round in $(seq 1 "$rounds"); do
  echo "Round $round of $rounds ..."
  if [ $((round % 2)) -eq 1 ]; then run base "$round"; run head "$round"; else run head "$round"; run base "$round"; fi
done

# One figure of one run: from the JSON line, or (for the processor time,
# which older benchmarks print only in their table) from the table.
figure() {   # figure FILE KEY
  local file="$1" key="$2" value
  value=$(grep '^{' "$file" | grep -o "\"$key\": [-0-9.]*" | awk '{print $2}')
  if [ -z "$value" ] && [ "$key" = cpu_ms_median ]; then
    value=$(grep 'processor time, median' "$file" | awk '{print $NF}')
  fi
  echo "$value"
}

# median, min and max of the numbers on standard input
stats() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) exit; m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR]}'; }

measured() {  # measured VERSION KEY
  for round in $(seq 1 "$rounds"); do figure "$out/$1-$round.txt" "$2"; done | grep . | stats
}

load="$(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "Flight benchmark, $rounds rounds each${seconds:+, first $seconds s of the flight}, load average now $load"
echo "  BASE: $base_rev ($(git -C "$here" rev-parse --short "$base_rev"))"
echo "  HEAD: $head_name"
echo
printf '%-36s %10s %10s %8s %9s %9s\n' "figure (median of rounds)" BASE HEAD HEAD/BASE "spread B" "spread H"
for entry in \
    "frame_ms_median:flight frame, median (ms)" \
    "cpu_ms_median:processor time per frame (ms)" \
    "frame_ms_p95:flight frame, 95th percentile (ms)" \
    "fps:frames a second at the median" \
    "floor_ms_median:empty-scene frame, median (ms)" \
    "ratio_to_floor:flight / floor" \
    "startup_s:process start to first frame (s)" \
    "load_s:resources (s)" \
    "terrain_s:terrain (s)" \
    "first_frame_s:first frame (s)" \
    "step_us:flight step, mean (us)" \
    "step_us_warm:flight step, warm caches (us)" \
    "peak_rss_mb:peak resident memory (MB)" \
    "triangles:triangles a frame" \
    "batches:batches a frame" \
    "lifted_frames:frames the terrain lifted the ship"; do
  key="${entry%%:*}" label="${entry#*:}"
  read -r bm bmin bmax <<<"$(measured base "$key")" || true
  read -r hm hmin hmax <<<"$(measured head "$key")" || true
  [ -z "${bm:-}" ] && [ -z "${hm:-}" ] && continue
  awk -v l="$label" -v bm="${bm:-}" -v bmin="${bmin:-}" -v bmax="${bmax:-}" \
      -v hm="${hm:-}" -v hmin="${hmin:-}" -v hmax="${hmax:-}" 'BEGIN {
    ratio = (bm != "" && hm != "" && bm + 0 != 0) ? sprintf("%.2f", hm / bm) : "-"
    sb = (bm != "" && bm + 0 != 0) ? sprintf("%.0f %%", 100 * (bmax - bmin) / bm) : "-"
    sh = (hm != "" && hm + 0 != 0) ? sprintf("%.0f %%", 100 * (hmax - hmin) / hm) : "-"
    printf "%-36s %10s %10s %8s %9s %9s\n", l, bm == "" ? "-" : bm, hm == "" ? "-" : hm, ratio, sb, sh
  }'
done
[ -n "$keep" ] && echo && echo "Every run's output is in $keep"

if [ -n "$shots" ]; then
  echo
  echo "Frames of the flight: pixels that differ between BASE and HEAD, and their"
  echo "structural similarity (SSIM; the budget is $SSIM_BUDGET or more for every frame,"
  echo "$SSIM_MEAN_BUDGET or more on average):"
  mkdir -p "$shots/pairs"
  scores=()
  for frame in "$shots"/base/*.png; do
    name="$(basename "$frame")"
    [ -f "$shots/head/$name" ] || { echo "compare: $name of BASE has no counterpart in HEAD ($shots/head)" >&2; exit 1; }
    differ=$(compare -metric AE "$frame" "$shots/head/$name" null: 2>&1 || true)
    # A pair that cannot be scored stops the comparison: a missing tool or a
    # broken picture must not pass for a picture that changed.
    similarity=$(/usr/bin/python3 "$here/bench/ssim.py" "$frame" "$shots/head/$name" 2>"$scratch/ssim.err") \
      || { echo "compare: cannot score $name:" >&2; cat "$scratch/ssim.err" >&2
           echo "compare: bench/ssim.py needs python3-skimage (tools/setup.sh --all installs it)" >&2; exit 1; }
    printf '  %-20s %9s pixels differ   SSIM %s\n' "$name:" "$differ" "$similarity"
    scores+=("$similarity")
    montage -label BASE "$frame" -label HEAD "$shots/head/$name" -tile 2x1 -geometry +4+4 "$shots/pairs/$name"
  done
  [ ${#scores[@]} -gt 0 ] || { echo "compare: no frames were kept in $shots/base" >&2; exit 1; }
  printf '%s\n' "${scores[@]}" | awk -v b="$SSIM_BUDGET" -v mb="$SSIM_MEAN_BUDGET" '
    NR == 1 || $1 < low { low = $1 } { sum += $1 }
    END { mean = sum / NR
          printf "  lowest SSIM %.4f: budget %s %s\n", low, b, (low >= b) ? "kept" : "EXCEEDED"
          printf "  mean SSIM %.4f: budget %s %s\n", mean, mb, (mean >= mb) ? "kept" : "EXCEEDED" }'
fi
exit 0
