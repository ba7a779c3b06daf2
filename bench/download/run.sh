#!/usr/bin/env bash
# Measures the picture downloader against its baselines and prints the three ratios:
#   1. 200 disk-cached 512² JPEGs through DownLoadManager::Download vs a plain read+decode loop
#      (limit 1.3);
#   2. 200 catalog-demo pictures over loopback into a cold cache vs
#      `curl --parallel --parallel-max 3` fetching the same addresses plus the plain decode loop
#      (limit 1.5);
#   3. peak resident memory after those 200 pictures minus the decoded pixel bytes the memory
#      cache keeps of them (all of them, or its bound's worth) (limit 60 MiB);
#   and one figure: the peak resident memory walking 500 distinct disk-cached 1024² pictures
#   (2000 MiB of pixels) with the memory cache's default bound.
# Usage: bench/download/run.sh [release build folder]   (default: build/release, built here)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then cmake --preset release >/dev/null; fi
cmake --build "$BUILD" --target download_bench catalog-demo >/dev/null
BENCH=$BUILD/bench/download/download_bench
DEMO=$BUILD/catalog-demo/catalog-demo

WORK=$(mktemp -d /tmp/vintorelk-dlbench.XXXXXX)
PORT=${PORT:-47921}
cleanup() {
  [ -n "${DEMO_PID:-}" ] && kill "$DEMO_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== disk-cached pictures"
"$BENCH" cached | tee "$WORK/cached.txt"

echo "== walking 500 distinct 1024² pictures with the default memory-cache bound"
"$BENCH" walk | tee "$WORK/walk.txt"

echo "== cold cache over loopback (catalog-demo on port $PORT)"
"$DEMO" --data "$WORK/demo" --port "$PORT" >"$WORK/demo.log" 2>&1 &
DEMO_PID=$!
until grep -q "listening on" "$WORK/demo.log"; do
  kill -0 "$DEMO_PID" 2>/dev/null || { cat "$WORK/demo.log"; exit 1; }
  sleep 0.2
done
BASE="http://127.0.0.1:$PORT"
(cd "$WORK/demo/files" && ls Image/sample/*.jpg | sort | head -200) | sed "s|^|$BASE/|" >"$WORK/urls.txt"
[ "$(wc -l <"$WORK/urls.txt")" -eq 200 ] || { echo "fewer than 200 pictures"; exit 1; }

best_curl=999
for round in 1 2 3; do
  rm -rf "$WORK/curl"; mkdir "$WORK/curl"
  args=(); i=0
  while read -r url; do args+=(-o "$WORK/curl/$i" "$url"); i=$((i + 1)); done <"$WORK/urls.txt"
  start=$(date +%s.%N)
  curl -s --no-progress-meter --fail --parallel --parallel-max 3 "${args[@]}"
  t=$(echo "$(date +%s.%N) - $start" | bc -l)
  best_curl=$(echo "if ($t < $best_curl) $t else $best_curl" | bc -l)
done
echo "curl_parallel3_seconds $best_curl"

best_line=""; best_dl=999
for round in 1 2 3; do
  "$BENCH" cold "$WORK/urls.txt" >"$WORK/cold.txt"
  t=$(awk '/^cold_download_seconds/ {print $2}' "$WORK/cold.txt")
  if (( $(echo "$t < $best_dl" | bc -l) )); then best_dl=$t; cp "$WORK/cold.txt" "$WORK/cold-best.txt"; fi
done
cat "$WORK/cold-best.txt"
decode=$(awk '/^plain_decode_seconds/ {print $2}' "$WORK/cold-best.txt")
pixels=$(awk '/^decoded_pixel_bytes/ {print $2}' "$WORK/cold-best.txt")
cached=$(awk '/^cached_pixel_bytes/ {print $2}' "$WORK/cold-best.txt")
peak=$(awk '/^peak_resident_bytes/ {print $2}' "$WORK/cold-best.txt")

echo "== ratios"
awk '$1 == "cached_ratio" {printf "cached: %.2f x the plain loop (limit 1.3)\n", $2}
     $1 == "cached_ratio_to_keeping" {printf "cached: %.2f x the plain loop that keeps its pictures\n", $2}' "$WORK/cached.txt"
echo "$best_dl $best_curl $decode" | awk '{printf "cold: %.2f x (curl + plain decode) (limit 1.5)\n", $1 / ($2 + $3)}'
echo "$peak $cached $pixels" | awk '{printf "memory: peak %.1f MiB = cached pixels %.1f MiB (of %.1f MiB decoded) + %.1f MiB (limit 60 MiB)\n", $1/1048576, $2/1048576, $3/1048576, ($1-$2)/1048576}'
awk '{v[$1] = $2} END {printf "walk: peak %.1f MiB (%.1f MiB before) with a bound of %.1f MiB; the pictures are %.1f MiB\n", v["walk_peak_resident_bytes"]/1048576, v["walk_peak_before_bytes"]/1048576, v["walk_bound_bytes"]/1048576, v["walk_pixel_bytes"]/1048576}' "$WORK/walk.txt"
