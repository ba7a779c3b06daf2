#!/usr/bin/env bash
# Time from process start to the first presented frame: `vintorelk` showing the gallery
# (--exit-after-first-frame) against bench/gfx's bare SDL2 + OpenGL program opening the same
# 540x960 window. Each is run RUNS times (default 10) after one warm-up run; the medians and
# their ratio are printed. Needs the release tree (cmake --preset release with benchmarks)
# and an X server (an Xvfb is started when DISPLAY is unset). With OTHER_BUILD_DIR, that
# build's vintorelk (an earlier version, say) is timed in the same loop, so both ratios come
# from the same machine and the same run.
#
#   bench/app/first_frame.sh [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
runs=${2:-10}
other=${3:-}
app="$build/src/app/vintorelk"
base="$build/bench/gfx/gfx_first_frame"
for f in "$app" "$base"; do
  [ -x "$f" ] || { echo "missing $f (build the release preset with benchmarks)" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$runs" $other
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# Wall-clock seconds of one run of a command.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

run_app() { "${1:-$app}" --layout phone --size 540x960 --scene Gallery --data-dir "$data" \
                   --exit-after-first-frame; }
run_base() { "$base"; }

run_app >/dev/null 2>&1 || { echo "vintorelk failed to show its first frame" >&2; exit 1; }
run_base >/dev/null 2>&1
if [ -n "$other" ]; then
  other_app="$other/src/app/vintorelk"
  [ -x "$other_app" ] || { echo "missing $other_app" >&2; exit 1; }
  run_app "$other_app" >/dev/null 2>&1 || { echo "$other_app failed" >&2; exit 1; }
fi
a=(); b=(); c=()
for _ in $(seq "$runs"); do
  a+=("$(seconds run_app)")
  b+=("$(seconds run_base)")
  if [ -n "$other" ]; then c+=("$(seconds run_app "$other_app")"); fi
done
ma=$(printf '%s\n' "${a[@]}" | median)
mb=$(printf '%s\n' "${b[@]}" | median)
printf 'first frame, median of %d: vintorelk %.3f s, bare SDL2+GL %.3f s, ratio %.2f\n' \
  "$runs" "$ma" "$mb" "$(echo "$ma / $mb" | bc -l)"
if [ -n "$other" ]; then
  mc=$(printf '%s\n' "${c[@]}" | median)
  printf 'same run, %s: vintorelk %.3f s, ratio %.2f\n' "$other" "$mc" "$(echo "$mc / $mb" | bc -l)"
fi
