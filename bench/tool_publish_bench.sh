#!/usr/bin/env bash
# `ludorin-tool publish` measured side by side with its baseline in the same
# run, printed as a ratio (baseline time ÷ publish time: 1.00 or more means
# at least as fast as the baseline).
#   bench/tool_publish_bench.sh build/ludorin-tool [scratch-folder]
#
# 1. A build of 1 GiB in 2,000 files published into an empty server folder,
#    against `cp -r` of the build followed by `sha256sum` of every file.
# 2. The same build published again, unchanged: the bytes the tool read and
#    wrote, against the size of the build (each file read once, nothing
#    rewritten).
#
# SIZE_MIB (default 1024) and FILES (default 2000) make a smaller build for
# a quick run; RUNS (default 3) pairs run in alternating order and the
# medians are compared. Each timing starts after a `sync`; what a step needs
# beforehand (an empty server, no copy) is prepared outside the timing.
set -euo pipefail

tool=$(realpath "$1")
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/ludorin-publish-bench-XXXXXX")
runs=${RUNS:-3}
size_mib=${SIZE_MIB:-1024}
files=${FILES:-2000}
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

# The read and write counters of a whole process tree (/proc/PID/io of the
# exited but not yet reaped process includes its children).
io_of() {
  python3 - "$@" <<'PY'
import os, subprocess, sys
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOWAIT)
io = dict(line.split(": ") for line in open(f"/proc/{p.pid}/io").read().splitlines())
if p.wait() != 0:
    sys.exit("the command failed")
print(int(io["rchar"]), int(io["wchar"]))
PY
}

"$tool" keygen --secret "$work/secret.key" > /dev/null
build=$work/build
echo "Preparing a build of $size_mib MiB in $files files in $work ..."
per_file=$((size_mib * 1048576 / files))
for i in $(seq 1 "$files"); do
  d=$build/d$((i % 20))
  mkdir -p "$d"
  head -c "$per_file" /dev/urandom > "$d/datei-$i.bin"
done
printf '#!/bin/sh\n' > "$build/start"
total=$(du -sb "$build" | cut -f1)
publish_cmd=("$tool" publish --secret "$work/secret.key" --server "$work/srv" --id bench --name Bench
             --version 1 --build linux="$build" --exe linux=start)

echo
echo "1. publish into an empty server folder (medians of $runs)"
prepare_tool() { rm -rf "$work/srv"; }
step_tool() { "${publish_cmd[@]}"; }
prepare_copy() { rm -rf "$work/kopie"; }
step_copy() {
  cp -r "$build" "$work/kopie"
  find "$build" -type f -print0 | xargs -0 sha256sum
}
compare tool copy
rm -rf "$work/kopie"
echo "   ludorin-tool publish:         $(fmt "$median_tool") s  ($(mib_s "$total" "$median_tool"))"
echo "   cp -r, then sha256sum:        $(fmt "$median_copy") s  ($(mib_s "$total" "$median_copy"))"
echo "   ratio:                        $(ratio "$median_copy" "$median_tool")"

echo
echo "2. publish of the unchanged build again"
prepare_tool() { :; }
step_tool() { "${publish_cmd[@]}"; }
compare tool
read -r rchar wchar < <(io_of "${publish_cmd[@]}")
echo "   ludorin-tool publish:         $(fmt "$median_tool") s (median of $runs)"
echo "   bytes read:                   $rchar (build: $total, $(ratio "$rchar" "$total")×)"
echo "   bytes written:                $wchar"
