#!/usr/bin/env bash
# A program started from the window outlives a SIGKILL of the window: its
# watcher counts its play time, and the next start of the window adds it to
# the statistics, once, also over two more restarts.
#   kill_while_running.sh LUDORIN LUDORIN-TOOL CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
ludorin=$1
closer=$3

make_home
project="$SMOKE_TMP/projekte/lange"
mkdir -p "$project" "$DATA_DIR"
mkfifo "$SMOKE_TMP/weiter"
cat >"$project/ludorin.toml" <<'TOML'
id = "lange"
name = "Lange"
[launch.linux]
exe = "lange.sh"
TOML
# Tells its pid, then runs until the test writes a line to the FIFO.
cat >"$project/lange.sh" <<SH
#!/bin/sh
echo \$\$ > "$SMOKE_TMP/pid.tmp" && mv "$SMOKE_TMP/pid.tmp" "$SMOKE_TMP/pid"
read line < "$SMOKE_TMP/weiter"
SH
chmod +x "$project/lange.sh"
cat >"$DATA_DIR/config.toml" <<TOML
library_dirs = ["$SMOKE_TMP/projekte"]
check_updates_on_start = false
TOML

start_xvfb
start_app "$ludorin"
window=$(find_window)
quick_click_on "$window" "Lange"
quick_click_on "$window" "Starten"
wait_for_file "$SMOKE_TMP/pid"
program=$(cat "$SMOKE_TMP/pid")
record() { ls "$DATA_DIR"/plays/play-*.json 2>/dev/null | head -n 1; }
wait_for "the watcher's record" test -n "$(record)"

kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
kill -0 "$program" 2>/dev/null || die "the started program ended with the window"

echo >"$SMOKE_TMP/weiter"  # the program ends
ended() { grep -q '"ended":true' "$(record)" 2>/dev/null; }
wait_for "the watcher's last record" ended
seconds=$(sed 's/.*"seconds":\([0-9]*\).*/\1/' "$(record)")

counted() {
  tr -d ' \n' <"$DATA_DIR/state.json" | grep -q "\"lange\":{\"seconds\":$seconds,\"last_played\":[0-9]*,\"launches\":1}"
}
no_record() { [[ -z "$(record)" ]]; }
for run in 1 2 3; do
  start_app "$ludorin"
  window=$(find_window)
  # The record goes once its play time is counted. Waiting for the count
  # alone could end before the start has settled anything: a play shorter
  # than a second already shows in state.json as the launch left it.
  wait_for "the watcher's record to be settled (start $run)" no_record
  counted || die "the play time is not in state.json (start $run)"
  close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
done
echo "kill while running smoke test passed"
