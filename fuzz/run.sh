#!/usr/bin/env bash
# Runs every fuzz target in a build folder for a while, at most one per
# core, each from its seeds in fuzz/corpus/<name>/ and the inputs earlier
# runs found (kept in BUILD/fuzz/runs/<name>/corpus/). A finding is kept
# next to them, its log printed, and the run fails.
#   fuzz/run.sh BUILD/fuzz SECONDS [TARGET-NAME...]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/sanitizers/options.sh"
bin=$(cd "$1" && pwd)
seconds=$2
shift 2
names=("$@")
if ((${#names[@]} == 0)); then
  for exe in "$bin"/fuzz_*; do names+=("${exe##*/fuzz_}"); done
fi
((${#names[@]})) || { echo "no fuzz targets in $bin" >&2; exit 1; }
for name in "${names[@]}"; do
  [[ -d $here/corpus/$name ]] || { echo "no seeds: fuzz/corpus/$name" >&2; exit 1; }
done

work=$bin/runs
mkdir -p "$work"

run_one() {
  local name=$1 out=$work/$1
  mkdir -p "$out/corpus"
  rm -f "$out/log"
  if "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$out/" \
       "$out/corpus" "$here/corpus/$name" >"$out/log" 2>&1; then
    echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz_$name: FINDING (kept in $out)"
    tail -n 60 "$out/log"
    return 1
  fi
}
export -f run_one
export bin here work seconds
printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}'
