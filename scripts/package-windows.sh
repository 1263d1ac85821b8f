#!/usr/bin/env bash
# Builds the Windows programs into build-windows/ (scripts/setup-windows.sh)
# and, from the same staged folder, the zip
# build-windows/ludorin-windows-x64.zip (programs, read-me and guide, to
# unpack anywhere) and the installer build-windows/ludorin-setup-x64.exe
# (packaging/windows/ludorin.nsi, built with makensis).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-windows
"$root/scripts/setup-windows.sh" "$build" ludorin_windows_packages
echo "$build/ludorin-windows-x64.zip"
echo "$build/ludorin-setup-x64.exe"
