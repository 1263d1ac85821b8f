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
mib_s() { printf '%.0f MiB/s' "$(calc "$1 / 1048576 / $2")"; }
