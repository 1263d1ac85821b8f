#!/usr/bin/env bash
# Publisher round trip: keygen, publish two builds into a folder, then verify
# that folder directly and served by nginx on 127.0.0.1; a changed byte in
# the manifest must be refused both ways.
#   server_roundtrip.sh LUDORIN LUDORIN_TOOL
set -euo pipefail

tool=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/nginx.sh"
work=$(mktemp -d)
cleanup() { stop_nginx; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private home (no saved settings) and no proxy between us and 127.0.0.1.
export HOME=$work/home XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy

# Two builds; the Linux one holds one content twice.
mkdir -p "$work/linux/bin" "$work/linux/data" "$work/windows"
printf '#!/bin/sh\necho spiel\n' > "$work/linux/bin/spiel"
head -c 3000 /dev/zero | tr '\0' 'a' > "$work/linux/data/level1.dat"
cp "$work/linux/data/level1.dat" "$work/linux/data/level1-copy.dat"
printf 'MZ' > "$work/windows/Spiel.exe"
cp "$work/linux/data/level1.dat" "$work/windows/level1.dat"

public=$("$tool" keygen --secret "$work/secret.key")
[[ $public =~ ^[0-9a-f]{64}$ ]] || fail "keygen printed '$public'"
[[ $(stat -c %a "$work/secret.key") == 600 ]] || fail "secret key file is not private"
grep -q "$public" "$work/secret.key" && fail "secret file holds the public key instead of the secret"
before=$(cat "$work/secret.key")
if "$tool" keygen --secret "$work/secret.key" > /dev/null 2>&1; then fail "keygen replaced an existing key"; fi
[[ $(cat "$work/secret.key") == "$before" ]] || fail "existing key changed"

srv=$work/srv
"$tool" publish --secret "$work/secret.key" --server "$srv" --id sternfahrt --name "Sternfahrt" \
  --version 1.4 --build linux="$work/linux" --exe linux=bin/spiel \
  --build windows="$work/windows" --exe windows=Spiel.exe --args windows=--vollbild > /dev/null
[[ $(ls "$srv/sternfahrt/objects" | wc -l) == 3 ]] || fail "expected 3 objects"
grep -q '"sternfahrt"' "$srv/catalog.json" || fail "catalog lacks the entry"

expect_ok() {
  local out
  out=$("$tool" verify --server "$1" --id sternfahrt --key "$public") || fail "verify $1 failed: $out"
  grep -qx 'Name: Sternfahrt' <<< "$out" || fail "no name in: $out"
  grep -qx 'Version: 1.4' <<< "$out" || fail "no version in: $out"
  grep -qx 'Builds: linux, windows' <<< "$out" || fail "no builds in: $out"
  # bin/spiel (20 bytes) and one copy of the 3000-byte level.
  grep -qx 'Noch zu laden: 3.0 KB (2 Dateien)' <<< "$out" || fail "wrong size in: $out"
}
expect_rejected() {
  local out
  if out=$("$tool" verify --server "$1" --id sternfahrt --key "$public" 2>&1); then fail "tampered release accepted from $1"; fi
  grep -q 'Signatur passt zu keinem vertrauenswürdigen Schlüssel' <<< "$out" || fail "wrong error: $out"
}

expect_ok "$srv"

# nginx serving the folder on a free port of 127.0.0.1; its workers must be
# able to enter the folder.
chmod 755 "$work"
start_nginx "$srv" "$work" || fail "nginx did not start"
port=$NGINX_PORT

expect_ok "http://127.0.0.1:$port/"
grep -q 'GET /sternfahrt/latest.json.sig' "$work/nginx-access.log" || fail "nginx did not serve the signature"

# One changed byte (white space at the end) breaks the signature.
printf ' ' >> "$srv/sternfahrt/latest.json"
expect_rejected "$srv"
expect_rejected "http://127.0.0.1:$port"

echo "server round trip ok (nginx on port $port)"
