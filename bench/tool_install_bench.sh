#!/usr/bin/env bash
# Whole-process benchmarks of `ludorin-tool install`, each measured side by
# side with its baseline in the same run and printed as a ratio (baseline
# time ÷ install time: 1.00 or more means at least as fast as the baseline).
#   bench/tool_install_bench.sh build/ludorin-tool [scratch-folder]
#
# 1. A 1 GiB release from nginx on 127.0.0.1 against `curl | openssl dgst
#    -sha256` of the same bytes (and `curl -o /dev/null`, the ceiling).
# 2. 2 GiB in 2,000 files from a folder server against `cp -r` and `openssl
#    dgst -sha256` over the copy.
# 3. An update in which one of the 2,000 files changed: only its bytes are
#    fetched; against `cp -r` of the installed folder.
# (The speed limit over two jobs is bench/limit_bench.sh.)
#
# Each timing starts after a `sync`, so nobody pays for the dirty pages of
# the one before; pairs run RUNS times (default 3) in alternating order and
# the medians are compared. What a step needs removed first (the previous
# install, the previous copy) goes before its clock starts. The install
# flushes what it wrote to stable storage and the plain baselines do not;
# "with sync" shows a baseline that does.
# PARTS (default "123") picks the parts to run. BEFORE=other/ludorin-tool
# times a second build beside the first in parts 1 to 3, alternating with
# it, to compare a change with the code before it on a busy machine.
# Everything (data directory, install folder, servers) lives in one folder
# on one file system, as at home, so objects can be hard-linked into place.
# Needs about 9 GiB of free space there and takes a few minutes.
set -euo pipefail

tool=$(realpath "$1")
before=${BEFORE:+$(realpath "$BEFORE")}
parts=${PARTS:-123}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/support/nginx.sh"
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/ludorin-install-bench-XXXXXX")
runs=${RUNS:-3}
cleanup() {
  stop_nginx
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_DATA_HOME=$work/home/data
data=$XDG_DATA_HOME/ludorin
games=$work/spiele
srv=$work/srv
mkdir -p "$data" "$games"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy

source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

# Both installs (tool, before) start from what `install_prepare` leaves.
install_prepare=true
prepare_tool() { $install_prepare; }
prepare_before() { $install_prepare; }

public=$("$tool" keygen --secret "$work/secret.key")
cat > "$data/config.toml" <<TOML
install_dir = "$games"
keep_previous_version = true
trusted_keys = ["$public"]
TOML
publish() {  # id version folder
  "$tool" publish --secret "$work/secret.key" --server "$srv" --id "$1" --name "$1" --version "$2" \
    --build linux="$3" --exe linux=start > /dev/null
}
# No installed version, no objects.
fresh() { rm -rf "$games/$1" "$games/$1.old" "$data/downloads/$1"; }

echo "Preparing releases in $work ..."
mkdir -p "$work/gross"
head -c $((1 << 30)) /dev/urandom > "$work/gross/daten.pak"
printf '#!/bin/sh\n' > "$work/gross/start"
publish gross 1 "$work/gross"
mkdir -p "$work/viele"
for i in $(seq 1 2000); do
  d=$work/viele/d$((i % 20))
  mkdir -p "$d"
  head -c $((1 << 20)) /dev/urandom > "$d/datei-$i.bin"
done
printf '#!/bin/sh\n' > "$work/viele/start"
publish viele 1 "$work/viele"

chmod 755 "$work"
start_nginx "$srv" "$work"
url=http://127.0.0.1:$NGINX_PORT
object=$(cd "$srv/gross/objects" && ls -S | sed -n 1p)
size=$(stat -c %s "$srv/gross/objects/$object")

# The second build's line and its ratios, when there is one.
before_lines() {  # baseline-median baseline-name...
  [[ -n $before ]] || return 0
  echo "   before (BEFORE build):        $(fmt "$median_before") s  ($(mib_s "$1" "$median_before"))"
  echo "   speed-up against BEFORE:      $(ratio "$median_before" "$median_tool")"
}
with_before() { [[ -n $before ]] && echo "$@" before || echo "$@"; }

if [[ $parts == *1* ]]; then
echo
echo "1. 1 GiB over HTTP from nginx on 127.0.0.1 (medians of $runs)"
step_tool() { "$tool" install --server "$url" --id gross; }
step_before() { "$before" install --server "$url" --id gross; }
step_dgst() { curl -s "$url/gross/objects/$object" | openssl dgst -sha256; }
step_curl() { curl -s "$url/gross/objects/$object" -o /dev/null; }
# shellcheck disable=SC2046
install_prepare="fresh gross"
compare $(with_before tool dgst curl)
echo "   ludorin-tool install:         $(fmt "$median_tool") s  ($(mib_s "$size" "$median_tool"))"
echo "   curl | openssl dgst -sha256:  $(fmt "$median_dgst") s  ($(mib_s "$size" "$median_dgst"))"
echo "   curl -o /dev/null (ceiling):  $(fmt "$median_curl") s  ($(mib_s "$size" "$median_curl"))"
echo "   ratio against curl | dgst:    $(ratio "$median_dgst" "$median_tool")"
echo "   ratio against the ceiling:    $(ratio "$median_curl" "$median_tool")"
if [[ -n $before ]]; then
  before_lines "$size"
  echo "   BEFORE against curl | dgst:   $(ratio "$median_dgst" "$median_before")"
  echo "   BEFORE against the ceiling:   $(ratio "$median_curl" "$median_before")"
fi
fresh gross
fi

if [[ $parts == *2* ]]; then
echo
echo "2. 2 GiB in 2,000 files from a folder server (medians of $runs)"
total=$(du -sb "$work/viele" | cut -f1)
step_tool() { "$tool" install --server "$srv" --id viele; }
step_before() { "$before" install --server "$srv" --id viele; }
prepare_copy() { rm -rf "$work/kopie"; }
prepare_copysync() { rm -rf "$work/kopie"; }
step_copy() {
  cp -r "$work/viele" "$work/kopie"
  find "$work/kopie" -type f -print0 | xargs -0 openssl dgst -sha256
}
step_copysync() { step_copy; sync; }
# shellcheck disable=SC2046
install_prepare="fresh viele"
compare $(with_before tool copy copysync)
rm -rf "$work/kopie"
echo "   ludorin-tool install:         $(fmt "$median_tool") s  ($(mib_s "$total" "$median_tool"))"
echo "   cp -r, then openssl dgst:     $(fmt "$median_copy") s  ($(mib_s "$total" "$median_copy"))"
echo "   the same with sync:           $(fmt "$median_copysync") s"
echo "   ratio:                        $(ratio "$median_copy" "$median_tool")"
echo "   ratio against the one with sync: $(ratio "$median_copysync" "$median_tool")"
if [[ -n $before ]]; then
  before_lines "$total"
  echo "   BEFORE ratio:                 $(ratio "$median_copy" "$median_before")"
  echo "   BEFORE against the one with sync: $(ratio "$median_copysync" "$median_before")"
fi
fi

if [[ $parts == *3* ]]; then
echo
echo "3. Update with one of 2,000 files changed, over HTTP (medians of $runs)"
# Version 1 installed, as part 2 leaves it.
[[ -d $games/viele ]] || "$tool" install --server "$srv" --id viele > /dev/null
head -c $((1 << 20)) /dev/urandom > "$work/viele/d7/datei-7.bin"
publish viele 2 "$work/viele"
changed=$(stat -c %s "$work/viele/d7/datei-7.bin")
# Version 1 back in place: the kept previous version becomes current again.
back_to_v1() {
  if [[ -d $games/viele.old ]]; then
    rm -rf "$games/viele"
    mv "$games/viele.old" "$games/viele"
  fi
}
log_from=$(($(wc -l < "$NGINX_LOG") + 1))
step_tool() { "$tool" install --server "$url" --id viele; }
step_before() { "$before" install --server "$url" --id viele; }
prepare_copy() { rm -rf "$work/kopie"; }
prepare_copysync() { rm -rf "$work/kopie"; }
step_copy() { cp -r "$games/viele" "$work/kopie"; }
step_copysync() { step_copy; sync; }
# shellcheck disable=SC2046
install_prepare=back_to_v1
compare $(with_before tool copy copysync)
rm -rf "$work/kopie"
fetched=$(tail -n +"$log_from" "$NGINX_LOG" | awk '$2 ~ "^/viele/objects/" { sum += $5 } END { printf "%.0f\n", sum }')
echo "   ludorin-tool install:         $(fmt "$median_tool") s"
echo "   cp -r of the installed tree:  $(fmt "$median_copy") s"
echo "   the same with sync:           $(fmt "$median_copysync") s"
echo "   ratio:                        $(ratio "$median_copy" "$median_tool")"
echo "   ratio against the one with sync: $(ratio "$median_copysync" "$median_tool")"
if [[ -n $before ]]; then
  echo "   before (BEFORE build):        $(fmt "$median_before") s"
  echo "   speed-up against BEFORE:      $(ratio "$median_before" "$median_tool")"
  runs_fetching=$((runs * 2))
else
  runs_fetching=$runs
fi
echo "   bytes fetched per update:     $(calc "$fetched / $runs_fetching" | cut -d. -f1) (changed file: $changed)"
fresh viele
fi

