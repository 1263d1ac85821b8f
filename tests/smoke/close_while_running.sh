#!/usr/bin/env bash
# Closing the real window while a started program runs: Ludorin ends at once
# with status 0, the program keeps running, and its run adds no play time.
#   close_while_running.sh LUDORIN LUDORIN-TOOL CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
ludorin=$1
closer=$3

PROGRAM_PID=""
cleanup_program() {
  [[ -n "$PROGRAM_PID" ]] && kill "$PROGRAM_PID" 2>/dev/null || true
  smoke_cleanup
}
trap cleanup_program EXIT

make_home
project="$SMOKE_TMP/projekte/lange"
mkdir -p "$project" "$DATA_DIR"
cat >"$project/ludorin.toml" <<'TOML'
id = "lange"
name = "Lange"
[launch.linux]
exe = "lange.sh"
TOML
# Tells its pid, then runs until it is killed.
cat >"$project/lange.sh" <<SH
#!/bin/sh
echo \$\$ > "$SMOKE_TMP/pid.tmp" && mv "$SMOKE_TMP/pid.tmp" "$SMOKE_TMP/pid"
exec sleep 100000
SH
chmod +x "$project/lange.sh"
cat >"$DATA_DIR/config.toml" <<TOML
library_dirs = ["$SMOKE_TMP/projekte"]
check_updates_on_start = false
TOML

start_xvfb
start_app "$ludorin"
window=$(find_window)

# The entry and its "Starten" button are found by reading the window.
quick_click_on "$window" "Lange"
quick_click_on "$window" "Starten"
wait_for_file "$SMOKE_TMP/pid"
PROGRAM_PID=$(cat "$SMOKE_TMP/pid")

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"

kill -0 "$PROGRAM_PID" 2>/dev/null || die "the started program ended with Ludorin"
# Counted once at the start, no seconds added at the close.
tr -d ' \n' <"$DATA_DIR/state.json" | grep -q '"lange":{"seconds":0,"last_played":[0-9]*,"launches":1}' ||
  die "unexpected state.json: $(cat "$DATA_DIR/state.json")"
echo "close while running smoke test passed"
