#!/usr/bin/env bash
# The guide's nginx snippet (docs/nginx-ludorin.conf, the same text as in
# docs/anleitung.md) in front of a published server: objects are immutable,
# latest.json, its signature and the catalog are revalidated, byte ranges
# still work, and ludorin-tool verifies and installs through it.
#   nginx_cache_rules.sh LUDORIN_TOOL SOURCE_DIR
set -euo pipefail
tool=$1
src=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/nginx.sh"
work=$(mktemp -d)
cleanup() { stop_nginx; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME=$work/home XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy

snippet=$src/docs/nginx-ludorin.conf
guide_block=$(awk '/^```nginx$/ {inside = 1; next} inside && /^```$/ {exit} inside' "$src/docs/anleitung.md")
[[ $guide_block == "$(cat "$snippet")" ]] || fail "docs/nginx-ludorin.conf differs from the block in docs/anleitung.md"

mkdir -p "$work/build/bin"
printf '#!/bin/sh\necho stern\n' > "$work/build/bin/stern"
head -c 5000 /dev/zero | tr '\0' 'x' > "$work/build/bin/daten.pak"
public=$("$tool" keygen --secret "$work/secret.key")
srv=$work/srv
"$tool" publish --secret "$work/secret.key" --server "$srv" --id stern --name Stern --version 2.0 \
  --build linux="$work/build" --exe linux=bin/stern > /dev/null
object=$(basename "$(ls "$srv/stern/objects" | head -n 1)")

# nginx's workers must be able to enter the folders.
chmod 755 "$work"
NGINX_SERVER_INCLUDE=$snippet start_nginx "$srv" "$work" || fail "nginx did not start with the snippet"
url=http://127.0.0.1:$NGINX_PORT

cache_control() {
  curl -sS -o /dev/null -D - "$url/$1" | tr -d '\r' | sed -n 's/^[Cc]ache-[Cc]ontrol: //p'
}
for file in catalog.json stern/latest.json stern/latest.json.sig; do
  [[ $(cache_control "$file") == "no-cache" ]] || fail "$file: Cache-Control '$(cache_control "$file")'"
done
[[ $(cache_control "stern/objects/$object") == "public, max-age=31536000, immutable" ]] ||
  fail "object: Cache-Control '$(cache_control "stern/objects/$object")'"
status=$(curl -sS -o /dev/null -w '%{http_code}' -H 'Range: bytes=10-19' "$url/stern/objects/$object")
[[ $status == 206 ]] || fail "a byte range got $status"

out=$("$tool" verify --server "$url/" --id stern --key "$public" 2>&1) || fail "verify failed: $out"
mkdir -p "$XDG_DATA_HOME/ludorin"
cat > "$XDG_DATA_HOME/ludorin/config.toml" <<TOML
install_dir = '$work/spiele'
trusted_keys = ["$public"]
TOML
out=$("$tool" install --server "$url/" --id stern 2>&1) || fail "install failed: $out"
cmp "$work/build/bin/daten.pak" "$work/spiele/stern/bin/daten.pak" || fail "installed file differs"
echo "nginx cache rules ok"
