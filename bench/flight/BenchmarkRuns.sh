#!/usr/bin/env bash
# The flight benchmark runs to its end and reports every figure, and two
# runs render the same frames. Its timings are not judged here.
#   BenchmarkRuns.sh FLIGHT_BENCHMARK           (the native build's)
#   BenchmarkRuns.sh wine FLIGHT_BENCHMARK.EXE  (the Windows build's)
source "$VORLAN_HARNESS_DIR/e2e.sh"
set -o pipefail
benchmark=("$@")
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

seconds_flown=4
frames_a_second=60      # the benchmark's fixed step
# The frames of the screenshots it keeps by then (at 0.5 and 3.5 s) are
# read back, so they are left out of the frame times.
screenshots_by_then=2
frames_measured=$((seconds_flown * frames_a_second - screenshots_by_then))

for run in first second; do
  out=$("${benchmark[@]}" --seconds $seconds_flown --screenshots "$shots/$run" 2>&1) || fail "the $run run failed: $out"
done

json=$(grep '^{' <<<"$out") || fail "no JSON line: $out"
for key in startup_s load_s terrain_s frame_ms_median frame_ms_p95 fps floor_ms_median ratio_to_floor \
           triangles batches step_us peak_rss_mb; do
  grep -q "\"$key\": [0-9]" <<<"$json" || fail "no figure for $key: $json"
done
grep -q "\"frames\": $frames_measured," <<<"$json" || fail "frames measured, not $frames_measured: $json"

# The 0.5 s frame has only the ship; by 3.5 s its jet's particles show too.
for shot in flight_00.5s.png flight_03.5s.png; do
  [ -s "$shots/first/$shot" ] || fail "no $shot"
  cmp -s "$shots/first/$shot" "$shots/second/$shot" || fail "$shot differs between two runs"
done
echo "the benchmark ran twice and rendered the same frames"
