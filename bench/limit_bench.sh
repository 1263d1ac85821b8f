#!/usr/bin/env bash
# The shared speed limit with two downloads at once: the rate at which the
# tool takes in bytes against the limit (goal: within ±3 %).
#   bench/limit_bench.sh build/ludorin-tool [scratch-folder]
#
# Two releases of 512 MiB each (in FILES files, default 64), fetched by one
# `ludorin-tool install --parallel 2 --limit LIMIT_KIB` (default 16384)
# from nginx on 127.0.0.1. From one second after both downloads started, for SECONDS_MEASURED (default
# 10) seconds: the overall rate and the lowest and highest rate of a single
# second. Each download uses CONNECTIONS (default 8) connections.
set -euo pipefail

tool=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/support/nginx.sh"
source "$here/timing.sh"
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/ludorin-limit-bench-XXXXXX")
limit_kib=${LIMIT_KIB:-16384}
measured=${SECONDS_MEASURED:-10}
tool_pid=
cleanup() {
  [[ -z $tool_pid ]] || kill "$tool_pid" 2>/dev/null || true
  stop_nginx
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../scripts/install-packages.sh" nginx-light python3

export HOME=$work/home XDG_DATA_HOME=$work/home/data
data=$XDG_DATA_HOME/ludorin
mkdir -p "$data" "$work/spiele"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy
public=$("$tool" keygen --secret "$work/secret.key")
# Unknown settings are ignored, so the line is harmless before the setting exists.
cat > "$data/config.toml" <<TOML
install_dir = "$work/spiele"
trusted_keys = ["$public"]
connections_per_download = ${CONNECTIONS:-8}
TOML
for id in eins zwei; do
  mkdir -p "$work/$id"
  # In FILES (default 64) files, so that each download's connections all
  # run under the limit.
  for ((i = 0; i < ${FILES:-64}; i++)); do
    head -c $(((512 << 20) / ${FILES:-64})) /dev/urandom > "$work/$id/teil-$i.pak"
  done
  printf '#!/bin/sh\n' > "$work/$id/start"
  "$tool" publish --secret "$work/secret.key" --server "$work/srv" --id "$id" --name "$id" --version 1 \
    --build linux="$work/$id" --exe linux=start > /dev/null
done
chmod 755 "$work"
start_nginx "$work/srv" "$work"

# The tool itself in the background (a function would run in a subshell
# that the Ctrl-C below would hit instead).
"$tool" install --server "http://127.0.0.1:$NGINX_PORT" --id eins --id zwei --parallel 2 --limit "$limit_kib" \
  > "$work/limit.out" 2>&1 &
tool_pid=$!
# Each download's worker makes its job folder before the first object; one
# second more lets the bucket settle.
until [[ -d $data/downloads/eins && -d $data/downloads/zwei ]]; do
  kill -0 "$tool_pid" 2>/dev/null || { cat "$work/limit.out" >&2; exit 1; }
  sleep 0.01
done
sleep 1
# What the tool took in is on disk at once under a limit. Bytes counted on
# the wire would say little with many connections: their socket buffers
# together hold seconds of transfer.
received() {
  find "$data/downloads/eins" "$data/downloads/zwei" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }'
  echo " $(now)"
}
read -r b0 t0 < <(received)
seconds_rates=() last_b=$b0 last_t=$t0
for ((i = 0; i < measured; i++)); do
  sleep 1
  read -r b t < <(received)
  seconds_rates+=("$(calc "($b - $last_b) / ($t - $last_t)")")
  last_b=$b last_t=$t
done
kill -INT "$tool_pid"
wait "$tool_pid" || true
tool_pid=
rate=$(calc "($last_b - $b0) / ($last_t - $t0)")
limit=$((limit_kib * 1024))
deviation() { printf '%+.2f %%' "$(calc "($1 / $limit - 1) * 100")"; }
echo "Speed limit, two downloads at once"
echo "   limit:                        $limit B/s"
echo "   measured:                     $(printf '%.0f' "$rate") B/s over $(fmt "$(calc "$last_t - $t0")") s"
echo "   deviation:                    $(deviation "$rate")  (goal within ±3 %)"
sorted=($(printf '%s\n' "${seconds_rates[@]}" | sort -g))
echo "   single seconds:               $(deviation "${sorted[0]}") to $(deviation "${sorted[-1]}")"
