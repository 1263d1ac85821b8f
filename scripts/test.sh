#!/usr/bin/env bash
# Sets up, builds and runs every test (unit tests, window smoke tests under
# Xvfb, end-to-end runs against nginx), then the unit tests again under
# sanitizers and every fuzz target briefly (scripts/sanitizers.sh), then the
# Windows build's tests under Wine (scripts/test-windows.sh).
# Extra arguments go to ctest in build/ alone and skip the later stages:
#   scripts/test.sh -R FormatSize
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" "$@")
if (($# == 0)); then
  "$root/scripts/sanitizers.sh"
  "$root/scripts/test-windows.sh"
fi
