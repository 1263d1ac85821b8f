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
mkdir -p "$DATA_DIR"
sample_projects "$projects"
printf '\n[update]\nserver = "https://updates.example.invalid/spiele"\n' >>"$projects/sternenfeld/ludorin.toml"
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
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT

# The list is the last stretch of text in the side panel, below the search
# box, the filter row and their separator; the panel is at the window's left
# and at least 120 pixels wide, so a column at its left edge reads it.
list_x=4 list_width=96
before="$SMOKE_TMP/before.png"
list_filled() {
  screenshot "$window" "$before"
  [[ $(text_lines_of_last_panel "$before" "$list_x" "$list_width" | wc -l) -eq 3 ]]
}
wait_for "three entries in the list" list_filled
# Sorted by name, the second row is "Sternenfeld".
read -r row_top row_bottom < <(text_lines_of_last_panel "$before" "$list_x" "$list_width" | sed -n 2p)
row_y=$(((row_top + row_bottom) / 2))
read -r list_top _ < <(text_lines_of_last_panel "$before" "$list_x" "$list_width")
central_x=$(first_vertical_rule "$before" "$list_top" $((row_bottom - list_top)) "$list_x")
[[ -n "$central_x" ]] || die "no border between the list and the central panel"
central_width=$((WIDTH - central_x - 8))
central_lines() { text_lines_of_last_panel "$1" "$((central_x + 4))" "$central_width" | wc -l; }
[[ $(central_lines "$before") -eq 1 ]] || die "expected one line of text in the central panel before a click"

# Hovering highlights the row: the pointer is on it, and the program has
# seen it there, before the click.
xdotool mousemove --window "$window" $((list_x + list_width / 2)) "$row_y"
hovered="$SMOKE_TMP/hovered.png"
row_differs() {
  screenshot "$window" "$hovered"
  local difference
  difference=$(/usr/bin/convert "$before" "$hovered" -crop "${list_width}x$((row_bottom - row_top + 1))+${list_x}+${row_top}" \
    +repage -compose difference -composite -format '%[fx:maxima]' info:)
  awk -v d="$difference" 'BEGIN { exit !(d > 0) }'
}
wait_for "the row under the pointer to be highlighted" row_differs
xdotool click 1

# Selecting the entry fills the central panel with its details.
shot=${SMOKE_SHOT:-$SMOKE_TMP/library.png}
details_shown() {
  screenshot "$window" "$shot"
  [[ $(central_lines "$shot") -gt 3 ]]
}
wait_for "the details of the entry" details_shown

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "library screenshot smoke test passed"
