#!/usr/bin/env bash
# CPU time of vintorelk sitting idle on the signed-in home window: the program runs --demo
# under Xvfb with an automation script that signs in with the demo account, waits for the
# home window to settle and then does nothing; utime + stime of the process (from
# /proc/PID/stat) are read when it has settled and SECONDS (default 10) later. Prints the
# CPU seconds, the share of one core, and the frames the loop ran and drew meanwhile (from
# the trees it dumped; a build without frame counts in its trees shows none). LAYOUT is
# phone (default) or desktop. An Xvfb is started when DISPLAY is unset.
#
#   bench/app/idle.sh [VINTORELK] [SECONDS] [LAYOUT]
#   bench/app/idle.sh build/debug/src/app/vintorelk 10 desktop
set -euo pipefail
cd "$(dirname "$0")/../.."
app=${1:-build/release/src/app/vintorelk}
secs=${2:-10}
layout=${3:-phone}
[ -x "$app" ] || { echo "missing $app (build the program first)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$app" "$secs" "$layout"
fi
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The script goes on sleeping well past the measurement and quits by itself.
cat >"$work/idle.txt" <<EOF
wait-hidden Overlay/Connecting 120
type Form/UserName demo
type Form/PassWord vintorelk-demo
wait-shown MainWindows(Clone) 60
wait-hidden Overlay/Loading 60
sleep 2
dump-tree $work/settled.json
sleep $secs
dump-tree $work/after.json
sleep 30
quit
EOF

"$app" --demo --layout "$layout" --resources resources --data-dir "$work/data" \
  --script "$work/idle.txt" >"$work/out.txt" 2>&1 &
pid=$!

# utime + stime of the program in clock ticks.
ticks() { awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$pid/stat"; }

deadline=$((SECONDS + 240))
until [ -f "$work/settled.json" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "vintorelk ended before the home window settled:" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
  [ $SECONDS -lt $deadline ] || { echo "the home window did not settle" >&2; exit 1; }
  sleep 0.2
done
hz=$(getconf CLK_TCK)
t0=$(ticks)
w0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks)
w1=$(date +%s.%N)
# The frames the loop ran and drew meanwhile, from the trees the script dumped.
until [ -f "$work/after.json" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
count() { { grep -o "\"$1\": *[0-9]*" "$2" || true; } | grep -o '[0-9]*$' || true; }
frames=none
if [ -f "$work/after.json" ] && [ -n "$(count run "$work/settled.json")" ]; then
  frames="$(($(count run "$work/after.json") - $(count run "$work/settled.json"))) run, \
$(($(count drawn "$work/after.json") - $(count drawn "$work/settled.json"))) drawn"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
awk -v t0="$t0" -v t1="$t1" -v hz="$hz" -v w0="$w0" -v w1="$w1" -v app="$app" \
  -v layout="$layout" -v frames="$frames" 'BEGIN {
    cpu = (t1 - t0) / hz; wall = w1 - w0;
    printf "%s (%s layout), idle on the home window for %.1f s: CPU %.2f s, %.1f%% of one core",
           app, layout, wall, cpu, 100 * cpu / wall;
    printf " (frames: %s)\n", frames }'
