#!/usr/bin/env bash
# The real window under Xvfb: it opens as "Ludorin", is drawn, closes with
# status 0 on WM_DELETE_WINDOW and writes nothing to the data directory.
# Without a display the program reports "Error: …" and exits with status 1.
#   window.sh LUDORIN LUDORIN-TOOL CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
ludorin=$1
closer=$3

make_home

# No display at all.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$ludorin" >"$SMOKE_TMP/out" 2>"$SMOKE_TMP/err" || status=$?
[[ $status -eq 1 ]] || die "without a display: status $status, expected 1"
head -c 7 "$SMOKE_TMP/err" | grep -q '^Error: ' || die "without a display: stderr is '$(cat "$SMOKE_TMP/err")'"
[[ ! -s "$SMOKE_TMP/out" ]] || die "without a display: unexpected output"

start_xvfb
start_app "$ludorin"
window=$(find_window)
screenshot "$window" "${SMOKE_SHOT:-$SMOKE_TMP/window.png}"
close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
[[ ! -e "$DATA_DIR" ]] || die "the data directory was written: $(ls -R "$DATA_DIR")"
echo "window smoke test passed"
