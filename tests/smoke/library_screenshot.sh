#!/usr/bin/env bash
# The library tab in the real window: a library folder with a few projects
# is listed, clicking an entry shows its details, and the picture is not
# blank.
#   library_screenshot.sh LUDORIN LUDORIN-TOOL CLOSER
# SMOKE_SHOT=path keeps the screenshot with the entry selected.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
ludorin=$1
tool=$2
closer=$3

make_home
projects="$SMOKE_TMP/projekte"
mkdir -p "$projects/sternenfeld/bin" "$projects/nordlicht" "$projects/werkstatt" "$DATA_DIR"
cat >"$projects/sternenfeld/ludorin.toml" <<'TOML'
id = "sternenfeld"
name = "Sternenfeld"
version = "1.4.2"
description = "Ein ruhiges Weltraumspiel über Handel, Sterne und lange Reisen."

[launch.linux]
exe = "bin/sternenfeld"

[launch.windows]
exe = "bin/Sternenfeld.exe"

[update]
server = "https://updates.example.invalid/spiele"
TOML
printf '#!/bin/sh\n' >"$projects/sternenfeld/bin/sternenfeld"
chmod +x "$projects/sternenfeld/bin/sternenfeld"
cat >"$projects/nordlicht/ludorin.toml" <<'TOML'
name = "Nordlicht"
[launch.windows]
exe = "Nordlicht.exe"
TOML
cat >"$projects/werkstatt/ludorin.toml" <<'TOML'
name = "Äußere Werkstatt"
kind = "program"
TOML
cat >"$DATA_DIR/config.toml" <<TOML
library_dirs = ["$projects"]
check_updates_on_start = false
TOML
now=$(date +%s)
cat >"$DATA_DIR/state.json" <<JSON
{"play": {"sternenfeld": {"seconds": 5430, "last_played": $((now - 7200)), "launches": 7}},
 "total_downloaded": 0, "history": []}
JSON

# The tool sees the same library, in the same order.
"$tool" list | cut -f1 >"$SMOKE_TMP/names"
printf 'Nordlicht\nSternenfeld\nÄußere Werkstatt\n' | diff - "$SMOKE_TMP/names" || die "ludorin-tool list differs"

start_xvfb
start_app "$ludorin"
window=$(find_window)
sleep 1  # the first scan and frames reach the screen
screenshot "$SMOKE_TMP/before.png"

# The list starts below the top bar, the search box and the filter row; the
# second row is "Sternenfeld".
eval "$(xdotool getwindowgeometry --shell "$window")"
row_y=$((Y + ${ROW_Y:-137}))
xdotool mousemove $((X + 60)) "$row_y"
sleep 0.2
xdotool click 1
sleep 0.5
shot=${SMOKE_SHOT:-$SMOKE_TMP/library.png}
screenshot "$shot"

# Selecting the entry changed the central panel.
changed=$(/usr/bin/compare -metric AE "$SMOKE_TMP/before.png" "$shot" null: 2>&1 || true)
[[ "${changed%% *}" =~ ^[0-9]+$ && "${changed%% *}" -gt 1000 ]] || die "clicking an entry changed nothing ($changed)"

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "library screenshot smoke test passed"
