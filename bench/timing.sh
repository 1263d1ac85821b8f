# Timing helpers the benchmark scripts share. Source it; not a benchmark.

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
now() { date +%s.%N; }
# Seconds a command takes, from a clean page cache state; output discarded.
seconds() {
  local start
  sync
  start=$(now)
  # A failed run times nothing worth comparing.
  "$@" > /dev/null || { echo "failed: $*" >&2; return 1; }
  calc "$(now) - $start"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fmt() { printf '%.2f' "$1"; }
ratio() { fmt "$(calc "$1 / $2")"; }
# One decimal below 10 MiB/s, where a whole number says little.
mib_s() {
  local rate
  rate=$(calc "$1 / 1048576 / $2")
  printf '%.*f MiB/s' "$(awk "BEGIN { print ($rate < 10) ? 1 : 0 }")" "$rate"
}

# Times the named steps RUNS (default 3) times each, rotating which goes
# first, so that pairs alternate A B A B; runs prepare_<name>, where
# defined, untimed before each step_<name>; sets median_<name>.
compare() {
  local round i name
  local -a names=("$@")
  declare -gA samples=()
  for ((round = 0; round < ${RUNS:-3}; round++)); do
    for ((i = 0; i < ${#names[@]}; i++)); do
      name=${names[$(((i + round) % ${#names[@]}))]}
      if declare -F "prepare_$name" > /dev/null; then "prepare_$name"; fi
      samples[$name]+=" $(seconds "step_$name")"
    done
  done
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086
    printf -v "median_$name" '%s' "$(median ${samples[$name]})"
  done
}

# bench/delay_proxy.py in front of a port of 127.0.0.1, DELAY_MS each way;
# sets PROXY_PID and PROXY_PORT once it accepts connections.
start_delay_proxy() {  # target-port delay-ms work-folder
  local port_file
  port_file=$(mktemp "$3/proxy-port-XXXXXX")
  rm -f "$port_file"
  python3 "$(dirname "${BASH_SOURCE[0]}")/delay_proxy.py" "$1" "$2" "$port_file" &
  PROXY_PID=$!
  until [[ -s $port_file ]]; do
    kill -0 "$PROXY_PID" 2>/dev/null || return 1
    sleep 0.01
  done
  PROXY_PORT=$(cat "$port_file")
}
# Sum of the body bytes nginx sent for requests whose path starts with a
# prefix, from line FROM of its access log on (tests/support/nginx.sh).
# mawk prints sums above 2^31 in %.6g unless told otherwise.
log_bytes() {  # log prefix [from]
  tail -n +"${3:-1}" "$1" | awk -v p="$2" 'index($2, p) == 1 { sum += $5 } END { printf "%.0f\n", sum }'
}
