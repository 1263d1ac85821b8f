#!/usr/bin/env bash
# The window shows what just happened without waiting for the mouse to move:
# a quick click (press and release in one burst) selects a row with one
# highlight, and after a click on "Starten" the running marks appear and go
# again when the program ends, with the mouse held still throughout. Texts
# and their places are read from screenshots by OCR, so nothing depends on
# fixed pixel positions.
#   responsive_window.sh LUDORIN LUDORIN-TOOL CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
ludorin=$1
closer=$3

make_home
projects="$SMOKE_TMP/projekte"
running="$SMOKE_TMP/running"
mkdir -p "$projects/sternenfeld/bin" "$projects/nordlicht" "$DATA_DIR"
cat >"$projects/sternenfeld/ludorin.toml" <<'TOML'
name = "Sternenfeld"
[launch.linux]
exe = "bin/sternenfeld"
TOML
# Runs until the test takes its flag away.
cat >"$projects/sternenfeld/bin/sternenfeld" <<SH
#!/bin/sh
touch "$running"
while [ -e "$running" ]; do sleep 0.1; done
SH
chmod +x "$projects/sternenfeld/bin/sternenfeld"
printf 'name = "Nordlicht"\n' >"$projects/nordlicht/ludorin.toml"
cat >"$DATA_DIR/config.toml" <<TOML
library_dirs = ["$projects"]
check_updates_on_start = false
TOML

start_xvfb
start_app "$ludorin"
window=$(find_window)
wait_for_text "Sternenfeld" >/dev/null

# Nordlicht, then Sternenfeld, each with one quick click.
quick_click_on "Nordlicht"
wait_for_text "Wähle" absent >/dev/null  # the details of the selection replace the hint
quick_click_on "Sternenfeld"
wait_for_text "Starten" >/dev/null
screenshot "$SMOKE_TMP/selected.png"
highlighted=$(highlighted_rows "$SMOKE_TMP/selected.png" Nordlicht Sternenfeld)
[[ "$highlighted" == "Sternenfeld" ]] || die "highlighted rows: '$highlighted', expected only Sternenfeld"

# Start it and keep the mouse still: the marks must show by themselves.
quick_click_on "Starten"
wait_for_file "$running"
wait_for_text "läuft" >/dev/null || die "no running mark after the start"
screenshot "${SMOKE_SHOT:-$SMOKE_TMP/running.png}"

# The program ends; the window follows on its own.
rm -f "$running"
wait_for_text "läuft" absent >/dev/null || die "the running mark stayed after the program ended"
wait_for_text "Starten" >/dev/null

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "responsive window smoke test passed"
