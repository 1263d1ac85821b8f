#!/usr/bin/env bash
# Builds the Windows programs into build-windows/ (scripts/setup-windows.sh)
# and packs them with the German read-me into
# build-windows/ludorin-windows-x64.zip.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-windows
"$root/scripts/setup-windows.sh" "$build" ludorin ludorin-tool

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/ludorin"
cp "$build/ludorin.exe" "$build/ludorin-tool.exe" "$stage/ludorin/"
x86_64-w64-mingw32-strip "$stage/ludorin/"*.exe
# Windows editors expect CRLF line ends in a text file.
sed 's/$/\r/' "$root/packaging/windows/LIESMICH.txt" >"$stage/ludorin/LIESMICH.txt"
rm -f "$build/ludorin-windows-x64.zip"
(cd "$stage" && zip -qr -X "$build/ludorin-windows-x64.zip" ludorin)
echo "$build/ludorin-windows-x64.zip"
