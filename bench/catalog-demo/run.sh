#!/usr/bin/env bash
# Measures catalog-demo on loopback with wrk: seeding time on two cores, the material list of a
# 300-material category, list-picture serving against nginx over the same files, and the
# service under hostile clients (bench/catalog-demo/hostile.py): endless chunked bodies and
# header streams (peak resident memory), 200 slow-loris connections, and 50,000 issued tokens.
# Usage: bench/catalog-demo/run.sh [path/to/catalog-demo]   (default: build/release, built here)
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx)
command -v taskset >/dev/null || need+=(util-linux)
command -v bc >/dev/null || need+=(bc)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

BIN=${1:-}
if [ -z "$BIN" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target catalog-demo >/dev/null
  BIN=build/release/catalog-demo/catalog-demo
fi

WORK=$(mktemp -d /tmp/catalog-demo-bench.XXXXXX)
PORT=${PORT:-47911}
NGINX_PORT=${NGINX_PORT:-47912}
cleanup() {
  [ -n "${DEMO_PID:-}" ] && kill "$DEMO_PID" 2>/dev/null || true
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== seeding on two cores (taskset -c 0,1)"
start=$(date +%s.%N)
taskset -c 0,1 "$BIN" --data "$WORK/data" --port "$PORT" >"$WORK/demo.log" 2>&1 &
DEMO_PID=$!
until grep -q "listening on" "$WORK/demo.log"; do
  kill -0 "$DEMO_PID" 2>/dev/null || { cat "$WORK/demo.log"; exit 1; }
  sleep 0.1
done
end=$(date +%s.%N)
grep "seeded in" "$WORK/demo.log" || true
printf "start to accepting: %.1f s\n" "$(echo "$end - $start" | bc)"
# Serve from every core for the load figures; each part below starts a fresh server.
start_demo() {  # [catalog-demo flags]
  [ -n "${DEMO_PID:-}" ] && { kill "$DEMO_PID"; wait "$DEMO_PID" 2>/dev/null || true; }
  "$BIN" --data "$WORK/data" --port "$PORT" "$@" >"$WORK/demo.log" 2>&1 &
  DEMO_PID=$!
  until grep -q "listening on" "$WORK/demo.log"; do sleep 0.05; done
}
new_token() {
  curl -s -X POST -d "grant_type=client_credentials&client_id=qoru" "$BASE/api/service/token" |
    sed 's/.*"access_token":"\([0-9a-f]*\)".*/\1/'
}
start_demo

BASE="http://127.0.0.1:$PORT"
TOKEN=$(new_token)
curl -s -H "Authorization: Bearer $TOKEN" -d "LoginName=demo&LoginPwd=${CATALOG_DEMO_PASSWORD:-vintorelk-demo}" \
  "$BASE/api/service/login" >/dev/null
COUNT=$(curl -s -H "Authorization: Bearer $TOKEN" \
  -d "OneclassId=12&TwoclassId=17&ThreeclassId=&cid=1&word=&isres=0&Filterproducts=&minprice=0&maxprice=0" \
  "$BASE/api/service/stuffs-materials" | grep -o '"SampleNumber"' | wc -l)

cat >"$WORK/materials.lua" <<LUA
wrk.method = "POST"
wrk.body = "OneclassId=12&TwoclassId=17&ThreeclassId=&cid=1&word=&isres=0&Filterproducts=&minprice=0&maxprice=0"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["Authorization"] = "Bearer $TOKEN"
LUA
cat >"$WORK/pictures.lua" <<'LUA'
local paths = {}
for i = 1, 300 do paths[#paths + 1] = string.format("/Image/sample/list/S%04d.jpg", i) end
local n = 0
request = function()
  n = n + 1
  return wrk.format("GET", paths[(n % #paths) + 1])
end
LUA

figures() {  # requests per second and p99 from wrk --latency output
  local rps p99
  rps=$(grep "Requests/sec" "$1" | awk '{print $2}')
  p99=$(grep -E "^ +99%" "$1" | awk '{print $2}')
  echo "$rps $p99"
}

echo "== stuffs-materials, category 17 ($COUNT materials), 10 connections, 10 s"
wrk -t2 -c10 -d10s --latency -s "$WORK/materials.lua" "$BASE/api/service/stuffs-materials" >"$WORK/wrk1.txt"
read -r RPS1 P991 < <(figures "$WORK/wrk1.txt")
echo "requests/s: $RPS1   p99: $P991"

cat >"$WORK/nginx.conf" <<NGINX
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  include /etc/nginx/mime.types;
  client_body_temp_path $WORK/nginx-body;
  proxy_temp_path $WORK/nginx-proxy;
  fastcgi_temp_path $WORK/nginx-fastcgi;
  uwsgi_temp_path $WORK/nginx-uwsgi;
  scgi_temp_path $WORK/nginx-scgi;
  server { listen 127.0.0.1:$NGINX_PORT; root $WORK/data/files; }
}
NGINX
"$NGINX" -c "$WORK/nginx.conf"
sleep 0.5

echo "== list pictures (300 files, 512x512 JPEG), 10 connections, 10 s each"
wrk -t2 -c10 -d10s --latency -s "$WORK/pictures.lua" "$BASE" >"$WORK/wrk2.txt"
read -r RPS2 P992 < <(figures "$WORK/wrk2.txt")
wrk -t2 -c10 -d10s --latency -s "$WORK/pictures.lua" "http://127.0.0.1:$NGINX_PORT" >"$WORK/wrk3.txt"
read -r RPS3 P993 < <(figures "$WORK/wrk3.txt")
echo "catalog-demo: $RPS2 requests/s (p99 $P992)"
echo "nginx:        $RPS3 requests/s (p99 $P993)"
echo "ratio catalog-demo / nginx: $(echo "scale=2; $RPS2 / $RPS3" | bc)"

# ---------------------------------------------------------------- hostile clients
HOSTILE="python3 bench/catalog-demo/hostile.py"
kib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
resident() { grep "^$1:" "/proc/$DEMO_PID/status" | awk '{print $2}'; }  # VmRSS or VmHWM, kB
reset_peak() { echo 5 >"/proc/$DEMO_PID/clear_refs"; }
cat >"$WORK/stuffs.lua" <<'LUA'
wrk.headers["Authorization"] = "Bearer " .. os.getenv("BENCH_TOKEN")
LUA
normal_requests() {  # seconds: count and latency of GET stuffs on one connection
  BENCH_TOKEN=$(new_token) wrk -t1 -c1 -d"$1"s --latency -s "$WORK/stuffs.lua" \
    "$BASE/api/service/stuffs" >"$WORK/wrk-normal.txt"
  local count mean p99
  count=$(grep "requests in" "$WORK/wrk-normal.txt" | awk '{print $1}')
  mean=$(grep -E "^ +Latency +[0-9]" "$WORK/wrk-normal.txt" | awk '{print $2}')
  p99=$(grep -E "^ +99%" "$WORK/wrk-normal.txt" | awk '{print $2}')
  echo "normal requests in $1 s: $count answered, mean latency $mean, p99 $p99"
}

echo "== 10 clients each sending a 1 GB chunked body"
start_demo
echo "resident at start: $(kib "$(resident VmRSS)")"
reset_peak
$HOSTILE body "$PORT" 10 $((1024 * 1024 * 1024))
echo "peak resident: $(kib "$(resident VmHWM)")"

echo "== one client sending a 1 GB header stream"
reset_peak
$HOSTILE headers "$PORT" $((1024 * 1024 * 1024))
echo "peak resident: $(kib "$(resident VmHWM)")"

echo "== 200 slow-loris connections (a header byte every 2 s, reopened when cut)"
$HOSTILE loris "$PORT" 200 16 &
LORIS=$!
sleep 3
normal_requests 10
wait "$LORIS"

cat >"$WORK/tokens.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "grant_type=client_credentials&client_id=qoru"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
local answered = 0
response = function()
  answered = answered + 1
  if answered >= 25000 then wrk.thread:stop() end  -- two threads: 50,000 tokens
end
LUA
for bound in 1000 100000; do
  echo "== a normal request after 50,000 tokens were issued (--sessions-per-client $bound)"
  start_demo --sessions-per-client "$bound"
  wrk -t2 -c10 -d30s -s "$WORK/tokens.lua" "$BASE/api/service/token" >"$WORK/wrk-tokens.txt"
  echo "tokens issued: $(grep "requests in" "$WORK/wrk-tokens.txt" | awk '{print $1, $2, $3, $4}')"
  normal_requests 5
done
