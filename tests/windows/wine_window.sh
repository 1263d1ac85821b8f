#!/usr/bin/env bash
# ludorin.exe under Wine on Xvfb, in a Wine prefix of its own (a fresh user
# profile): the window "Ludorin" opens and is drawn with readable German
# text, closes with status 0 on WM_DELETE_WINDOW, and nothing was written to
# the data directory.
#   wine_window.sh LUDORIN_EXE CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../smoke/lib.sh"
exe=$1
closer=$2

export WINEPREFIX="$SMOKE_TMP/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
stop_wine() { wineserver -k 2>/dev/null || true; smoke_cleanup; }
trap stop_wine EXIT

start_xvfb
start_app wine "$exe"
window=$(find_window)
screenshot "$window" "${SMOKE_SHOT:-$SMOKE_TMP/window.png}"
# The German text is drawn with the fonts the program carries.
wait_for_text "$window" "Wähle" >/dev/null
close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
data_dir=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -path '*/AppData/Roaming/ludorin' -print -quit)
[[ -z "$data_dir" ]] || die "the data directory was written: $(ls -R "$data_dir")"
echo "Windows window smoke test passed"
