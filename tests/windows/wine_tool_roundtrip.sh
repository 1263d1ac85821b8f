#!/usr/bin/env bash
# ludorin-tool.exe under Wine against a release the Linux ludorin-tool
# published: verified from the folder given as a Windows path and served by
# nginx on 127.0.0.1, installed over HTTP into a folder with an umlaut, with
# the Windows build's files; refused from a TLS server the program does not
# trust, and after one changed byte.
#   wine_tool_roundtrip.sh LUDORIN_TOOL_EXE LINUX_LUDORIN_TOOL
set -euo pipefail
exe=$1
tool=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/nginx.sh"
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all
cleanup() { stop_nginx; wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -x $tool ]] || fail "the Linux ludorin-tool is missing at $tool: build the Linux programs first"

export HOME=$work/home XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME" "$WINEPREFIX"
# Creating the prefix talks on the console; done once here, before any
# output is read.
wine cmd /c exit >/dev/null 2>&1
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy

# The Windows program in the Wine prefix's profile; its output without the
# carriage returns the C runtime adds.
win() { wine "$exe" "$@" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$work/linux/bin" "$work/windows/bin" "$work/windows/daten"
printf '#!/bin/sh\necho spiel\n' > "$work/linux/bin/spiel"
printf 'MZ' > "$work/windows/bin/Spiel.exe"
head -c 3000 /dev/zero | tr '\0' 'a' > "$work/windows/daten/level1.dat"
public=$("$tool" keygen --secret "$work/secret.key")
srv=$work/srv
"$tool" publish --secret "$work/secret.key" --server "$srv" --id sternfahrt --name "Sternfahrt" \
  --version 1.4 --build linux="$work/linux" --exe linux=bin/spiel \
  --build windows="$work/windows" --exe windows=bin/Spiel.exe > /dev/null

expect_ok() {
  local out
  out=$(win verify --server "$1" --id sternfahrt --key "$public" 2>&1) || fail "verify $1 failed: $out"
  grep -qx 'Name: Sternfahrt' <<< "$out" || fail "no name in: $out"
  grep -qx 'Version: 1.4' <<< "$out" || fail "no version in: $out"
  # The Windows build alone: Spiel.exe (2 bytes) and the level (3000 bytes).
  grep -qx 'Build für dieses System: windows' <<< "$out" || fail "wrong build chosen in: $out"
  grep -qx 'Noch zu laden: 2.9 KB (2 Dateien)' <<< "$out" || fail "wrong size in: $out"
}
expect_rejected() {
  local out
  if out=$(win verify --server "$1" --id sternfahrt --key "$public" 2>&1); then fail "tampered release accepted from $1"; fi
  grep -q 'Signatur passt zu keinem vertrauenswürdigen Schlüssel' <<< "$out" || fail "wrong error: $out"
}

expect_ok "$(windows_path "$srv")"
chmod 755 "$work"
start_nginx "$srv" "$work" || fail "nginx did not start"
url=http://127.0.0.1:$NGINX_PORT
expect_ok "$url/"

# Installing: keys and install folder from the profile's saved settings.
games=$work/Spielesammlung-Grüße
appdata=$(wine cmd /c echo %APPDATA% | tr -d '\r')
data=$(winepath -u "$appdata" 2>/dev/null)/ludorin
mkdir -p "$data"
cat > "$data/config.toml" <<TOML
install_dir = '$(windows_path "$games")'
trusted_keys = ["$public"]
TOML
out=$(win install --server "$url" --id sternfahrt 2>&1) || fail "install failed: $out"
grep -q '^Installiert: Sternfahrt 1.4 in ' <<< "$out" || fail "no success line in: $out"
target=$games/sternfahrt
cmp "$work/windows/bin/Spiel.exe" "$target/bin/Spiel.exe" || fail "Spiel.exe differs"
cmp "$work/windows/daten/level1.dat" "$target/daten/level1.dat" || fail "level1.dat differs"
grep -qF 'bin\' "$target/ludorin.toml" || fail "the installed exe is not a Windows path: $(cat "$target/ludorin.toml")"
listed=$(win list --json) || fail "list failed: $listed"
grep -q '"id":"sternfahrt"' <<< "$listed" || fail "list does not show the install: $listed"

# One changed byte breaks the signature, read either way.
printf ' ' >> "$srv/sternfahrt/latest.json"
expect_rejected "$(windows_path "$srv")"
expect_rejected "$url"

# TLS by name: a server whose certificate chains to none of the roots the
# program carries is refused before any request (so the changed manifest is
# never read).
stop_nginx
rm -f "$NGINX_LOG"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost -keyout "$work/tls.key" -out "$work/tls.crt" >/dev/null 2>&1 ||
  fail "openssl could not make a certificate"
start_nginx "$srv" "$work" "$work/tls.crt" "$work/tls.key" || fail "nginx with TLS did not start"
tls_url=https://localhost:$NGINX_PORT
if out=$(win verify --server "$tls_url/" --id sternfahrt --key "$public" 2>&1); then
  fail "a server with an untrusted certificate was accepted: $out"
fi
grep -q "^Fehler: $tls_url/sternfahrt/latest.json: .*UNTRUSTED_ROOT" <<< "$out" || fail "wrong TLS error: $out"
[[ ! -s $NGINX_LOG ]] || fail "a request reached the untrusted server: $(cat "$NGINX_LOG")"

echo "Windows tool round trip ok"
