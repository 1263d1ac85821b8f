#!/usr/bin/env bash
# Updates of one large file: what `ludorin-tool install` fetches to update
# version 1 against the "Literal data" of `rsync -a -I --no-whole-file`
# updating a copy of version 1 to the new one, and the update's time
# against a full fetch of the same release into an empty install folder.
#   bench/delta_bench.sh build/ludorin-tool [scratch-folder]
#
# Version 1 is SIZE_MIB (default 1024) MiB of random bytes, published and
# installed; each new version changes it:
#   a. 1 MiB overwritten in the middle,
#   b. 1 MiB inserted at the start,
#   c. 64 KiB changed in 16 places spread over the file.
# The bytes fetched are those nginx (127.0.0.1, no delay) logged for the
# object requests of the updates. Goals: fetched ≤ 2 × rsync's literal data;
# update time ÷ full fetch time ≤ 1.00. RUNS (default 3) pairs in
# alternating order, medians; putting version 1 back in place, emptying the
# other folder and copying for rsync are outside the timing. Needs about
# 8 × SIZE_MIB of scratch space.
set -euo pipefail

tool=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/support/nginx.sh"
source "$here/timing.sh"
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/ludorin-delta-bench-XXXXXX")
runs=${RUNS:-3}
size=$((${SIZE_MIB:-1024} << 20))
cleanup() {
  stop_nginx
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../scripts/install-packages.sh" rsync nginx-light python3

export HOME=$work/home XDG_DATA_HOME=$work/home/data
data=$XDG_DATA_HOME/ludorin
games=$work/spiele full=$work/voll
mkdir -p "$data" "$games" "$work/srv/update"
# The updates and the full fetches reach the same files under two
# addresses, so that the log tells their requests apart.
ln -s update "$work/srv/full"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy
public=$("$tool" keygen --secret "$work/secret.key")
cat > "$data/config.toml" <<TOML
install_dir = "$games"
keep_previous_version = true
trusted_keys = ["$public"]
connections_per_download = ${CONNECTIONS:-8}
TOML
publish() {  # version folder
  "$tool" publish --secret "$work/secret.key" --server "$work/srv/update" --id gross --name Gross \
    --version "$1" --build linux="$2" --exe linux=start > /dev/null
}

echo "Preparing version 1 ($size bytes) in $work ..."
mkdir -p "$work/v1"
head -c "$size" /dev/urandom > "$work/v1/daten.pak"
printf '#!/bin/sh\n' > "$work/v1/start"
publish 1 "$work/v1"
chmod 755 "$work"
start_nginx "$work/srv" "$work"
url=http://127.0.0.1:$NGINX_PORT
"$tool" install --server "$url/update" --id gross > /dev/null

# Writes version 2 of daten.pak into neu/ by one of the changes above.
change() {  # a|b|c
  rm -rf "$work/neu"
  cp -r "$work/v1" "$work/neu"
  python3 - "$1" "$work/v1/daten.pak" "$work/neu/daten.pak" <<'PY'
import os, shutil, sys
kind, old, new = sys.argv[1:4]
size = os.path.getsize(old)
if kind == "b":
    with open(new, "wb") as out, open(old, "rb") as src:
        out.write(os.urandom(1 << 20))
        shutil.copyfileobj(src, out, 1 << 20)
    sys.exit()
places = [size // 2] if kind == "a" else [(2 * i + 1) * size // 32 for i in range(16)]
length = (1 << 20) if kind == "a" else (64 << 10)
with open(new, "r+b") as f:
    for at in places:
        f.seek(at)
        f.write(os.urandom(length))
PY
}
literal_data() {
  rm -rf "$work/alt"
  cp -r "$work/v1" "$work/alt"
  rsync -a -I --no-whole-file --stats "$work/neu/" "$work/alt/" | awk -F': ' '/^Literal data/ { gsub(/[^0-9]/, "", $2); print $2 }'
  rm -rf "$work/alt"
}

# The kept previous version is version 1 again after every update.
prepare_update() {
  if [[ -d $games/gross.old ]]; then
    rm -rf "$games/gross"
    mv "$games/gross.old" "$games/gross"
  fi
}
step_update() { "$tool" install --server "$url/update" --id gross; }
prepare_full() { rm -rf "$full"; }
step_full() { "$tool" install --server "$url/full" --id gross --install-dir "$full"; }

version=1
for kind in a b c; do
  case $kind in
    a) what="1 MiB overwritten in the middle" ;;
    b) what="1 MiB inserted at the start" ;;
    c) what="64 KiB changed in 16 places" ;;
  esac
  change "$kind"
  version=$((version + 1))
  publish "$version" "$work/neu"
  literal=$(literal_data)
  new_size=$(stat -c %s "$work/neu/daten.pak")
  from=$(($(wc -l < "$NGINX_LOG") + 1))
  compare update full
  prepare_update
  rm -rf "$full"
  fetched=$(calc "$(log_bytes "$NGINX_LOG" /update/gross/objects/ "$from") / $runs")
  echo
  echo "$kind. $what (medians of $runs)"
  echo "   bytes fetched per update:   $(printf '%.0f' "$fetched")"
  echo "   rsync literal data:         $literal"
  echo "   fetched ÷ literal:          $(ratio "$fetched" "$literal")  (goal ≤ 2.00)"
  echo "   update:                     $(fmt "$median_update") s"
  echo "   full fetch:                 $(fmt "$median_full") s  ($(mib_s "$new_size" "$median_full"))"
  echo "   update ÷ full fetch:        $(ratio "$median_update" "$median_full")  (goal ≤ 1.00)"
done
