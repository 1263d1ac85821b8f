#!/usr/bin/env bash
# Builds the Windows programs and tests (scripts/setup-windows.sh) and runs
# the tests under Wine in a fresh, temporary Wine prefix, so no run sees
# what an earlier one left in its profile. Extra arguments go to ctest.
#   scripts/test-windows.sh [-R pattern]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-windows
"$root/scripts/setup-windows.sh" "$build"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/ludorin-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all
stop_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

# One server for the whole run; the first start creates the prefix, which
# is what makes a cold test slow.
setsid wineserver -p </dev/null >/dev/null 2>&1 &
wine cmd /c exit >/dev/null 2>&1

# Wine now and then ends a test process before its main() runs (no output
# at all, about once in a few hundred starts); a second attempt tells that
# apart from a failing test, which fails again.
# The console-signal tests allocate a console of their own, which under Wine
# now and then stalls a test running beside them until its timeout: they run
# alone, after the rest.
cd "$build"
if (($# == 0)); then
  ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 -E '^WindowsStopSignals\.'
  ctest --output-on-failure --repeat until-pass:2 -R '^WindowsStopSignals\.'
else
  ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
fi
