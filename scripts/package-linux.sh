#!/usr/bin/env bash
# Builds Ludorin into build/ (scripts/setup.sh) and packs the Debian package
# build/ludorin_{version}_amd64.deb with CPack (cmake/Packaging.cmake).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
"$root/scripts/setup.sh" "$build"
cpack --config "$build/CPackConfig.cmake" -B "$build"
ls "$build"/ludorin_*_amd64.deb
