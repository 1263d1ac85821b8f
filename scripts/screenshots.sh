#!/usr/bin/env bash
# Sets up, builds and renews the pictures of the four tabs in
# docs/screenshots/ (shown in README.md). The window smoke test that visits
# every tab with a lived-in data directory takes them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
out=$root/docs/screenshots
mkdir -p "$out"
SMOKE_SHOTS=$out bash "$root/tests/smoke/tab_screenshots.sh" \
  "$root/build/ludorin" "$root/build/ludorin-tool" "$root/build/tests/x11_close_window"
for picture in "$out"/*.png; do
  /usr/bin/convert "$picture" -strip "$picture"
done
ls -l "$out"
