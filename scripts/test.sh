#!/usr/bin/env bash
# Sets up, builds and runs every test (unit tests, window smoke tests under
# Xvfb, end-to-end runs against nginx). Extra arguments go to ctest, e.g.
#   scripts/test.sh -R FormatSize
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
