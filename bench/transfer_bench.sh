#!/usr/bin/env bash
# Many small objects over a link with a round trip: `ludorin-tool install`
# against `curl --parallel --parallel-max 8` fetching the same object URLs,
# then `sha256sum` of them, side by side in one run.
#   bench/transfer_bench.sh build/ludorin-tool [scratch-folder]
#
# Two releases, 500 × 16 KiB and 2,000 × 256 KiB, served by nginx on
# 127.0.0.1 behind bench/delay_proxy.py (DELAY_MS, default 20, each way:
# a 40 ms round trip). Each is fetched over plain HTTP/1.1 and over HTTP/2
# with TLS; printed is install time ÷ curl time (goals: ≤ 1.00 over
# HTTP/1.1, ≤ 0.50 over HTTP/2 against the curl of HTTP/1.1).
#
# The tool trusts only the roots compiled into it, so the HTTP/2 runs use a
# second build of the same sources whose bundle adds a throwaway CA:
# TLS_BUILD (default: the tool's build folder with "-bench-tls" appended),
# configured and built here when needed; its CA stays in TLS_BUILD/bench-ca.
# The installs use CONNECTIONS (default 8) connections per download where
# the program has that setting. RUNS (default 3) rounds in alternating
# order; medians. Set-up (removing the last install or download) is outside
# the timing.
set -euo pipefail

tool=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/support/nginx.sh"
source "$here/timing.sh"
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/ludorin-transfer-bench-XXXXXX")
runs=${RUNS:-3}
delay_ms=${DELAY_MS:-20}
tls_build=${TLS_BUILD:-$(dirname "$tool")-bench-tls}
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../scripts/install-packages.sh" curl openssl nginx-light python3

# The tool of the same sources, trusting the system's roots and our CA.
ca=$tls_build/bench-ca
if [[ ! -f $ca/bundle.pem ]]; then
  mkdir -p "$ca"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 -subj "/CN=Ludorin bench CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign \
    -keyout "$ca/ca.key" -out "$ca/ca.pem" 2> /dev/null
  cat /etc/ssl/certs/ca-certificates.crt "$ca/ca.pem" > "$ca/bundle.pem"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$(dirname "$tool")/CMakeCache.txt" 2> /dev/null || true)
echo "Building the tool that trusts the bench CA in $tls_build ..."
cmake -S "$here/.." -B "$tls_build" -G Ninja -DLUDORIN_CA_BUNDLE_FILE="$ca/bundle.pem" \
  ${build_type:+-DCMAKE_BUILD_TYPE="$build_type"} > /dev/null
cmake --build "$tls_build" --target ludorin-tool > /dev/null
tls_tool=$tls_build/ludorin-tool
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" \
  -keyout "$work/server.key" -out "$work/server.csr" 2> /dev/null
openssl x509 -req -in "$work/server.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial -days 2 \
  -extfile <(printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n') \
  -out "$work/server.pem" 2> /dev/null

export HOME=$work/home XDG_DATA_HOME=$work/home/data
data=$XDG_DATA_HOME/ludorin
games=$work/spiele
srv=$work/srv
mkdir -p "$data" "$games"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy
public=$("$tool" keygen --secret "$work/secret.key")
# Unknown settings are ignored, so the line is harmless before the setting exists.
cat > "$data/config.toml" <<TOML
install_dir = "$games"
keep_previous_version = false
trusted_keys = ["$public"]
connections_per_download = ${CONNECTIONS:-8}
TOML

release() {  # id count size
  echo "Preparing $1: $2 files of $3 bytes ..."
  python3 - "$work/$1" "$2" "$3" <<'PY'
import os, sys
root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    d = os.path.join(root, f"d{i % 20}")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, f"datei-{i}.bin"), "wb") as f:
        f.write(os.urandom(size))
with open(os.path.join(root, "start"), "w") as f:
    f.write("#!/bin/sh\n")
PY
  "$tool" publish --secret "$work/secret.key" --server "$srv" --id "$1" --name "$1" --version 1 \
    --build linux="$work/$1" --exe linux=start > /dev/null
}
release klein 500 16384
release mittel 2000 262144

chmod 755 "$work"
mkdir -p "$work/plain" "$work/tls"
start_nginx "$srv" "$work/plain"
pids+=("$NGINX_PID")
start_delay_proxy "$NGINX_PORT" "$delay_ms" "$work"
pids+=("$PROXY_PID") plain_url=http://127.0.0.1:$PROXY_PORT
NGINX_HTTP2=1 start_nginx "$srv" "$work/tls" "$work/server.pem" "$work/server.key"
pids+=("$NGINX_PID") tls_log=$NGINX_LOG
start_delay_proxy "$NGINX_PORT" "$delay_ms" "$work"
pids+=("$PROXY_PID") tls_url=https://localhost:$PROXY_PORT

# A curl config that fetches every object of the release's build into a
# folder of its own, once per digest.
curl_list() {  # id url
  python3 - "$srv/$1/latest.json" "$2/$1/objects" "$work/curl-$1" <<'PY'
import json, sys
release, base, out = sys.argv[1:4]
seen = []
for f in json.load(open(release))["platforms"]["linux"]["files"]:
    if f["sha256"] not in seen:
        seen.append(f["sha256"])
for sha in seen:
    print(f'url = "{base}/{sha}"\noutput = "{out}/{sha}"')
PY
}
curl_fetch() {  # id config curl-options...
  local id=$1 config=$2
  shift 2
  curl -s --no-progress-meter --fail --parallel --parallel-max 8 --create-dirs "$@" -K "$config" &&
    sha256sum "$work/curl-$id"/*
}

for id in klein mittel; do
  curl_list "$id" "$plain_url" > "$work/$id-plain.curl"
  curl_list "$id" "$tls_url" > "$work/$id-tls.curl"
  objects=$(grep -c '^url' "$work/$id-plain.curl")
  bytes=$(find "$work/$id" -type f -printf '%s\n' | awk '{ sum += $1 } END { printf "%.0f\n", sum }')
  fresh() { rm -rf "$games/$id" "$data/downloads/$id" "$work/curl-$id"; }
  prepare_tool_h1() { fresh; }
  step_tool_h1() { "$tool" install --server "$plain_url" --id "$id"; }
  prepare_curl_h1() { fresh; }
  step_curl_h1() { curl_fetch "$id" "$work/$id-plain.curl" --http1.1; }
  prepare_tool_h2() { fresh; }
  step_tool_h2() { "$tls_tool" install --server "$tls_url" --id "$id"; }
  prepare_curl_h2() { fresh; }
  step_curl_h2() { curl_fetch "$id" "$work/$id-tls.curl" --http2 --cacert "$ca/ca.pem"; }
  echo
  echo "$id: $objects objects, $bytes bytes, $((2 * delay_ms)) ms round trip (medians of $runs)"
  compare tool_h1 curl_h1 tool_h2 curl_h2
  fresh
  # Only the tool asks for latest.json: the protocol it spoke.
  protocol=$(awk -v p="/$id/latest.json" '$2 == p { print $3 }' "$tls_log" | sort -u | xargs)
  echo "   HTTP/1.1  ludorin-tool install:  $(fmt "$median_tool_h1") s  ($(mib_s "$bytes" "$median_tool_h1"))"
  echo "             curl --parallel 8:     $(fmt "$median_curl_h1") s  ($(mib_s "$bytes" "$median_curl_h1"))"
  echo "             install ÷ curl:        $(ratio "$median_tool_h1" "$median_curl_h1")  (goal ≤ 1.00)"
  echo "   HTTP/2    ludorin-tool install:  $(fmt "$median_tool_h2") s  ($(mib_s "$bytes" "$median_tool_h2")); the tool spoke: $protocol"
  echo "             curl --parallel 8:     $(fmt "$median_curl_h2") s  ($(mib_s "$bytes" "$median_curl_h2"))"
  echo "             install ÷ curl (h1):   $(ratio "$median_tool_h2" "$median_curl_h1")  (goal ≤ 0.50)"
  echo "             install ÷ curl (h2):   $(ratio "$median_tool_h2" "$median_curl_h2")"
done
