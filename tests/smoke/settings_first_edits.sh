#!/usr/bin/env bash
# A new user's first settings, by clicks and typing in the real window: a
# server, a key and two programs typed in survive a visit to another tab,
# the tab label carries a mark while they are unsaved, the programs not yet
# saved are listed, a double click on "Entfernen" removes one row only, the
# runner drop-down opens with the mouse held still, the whole key fits its
# field, and "Speichern" is in view without scrolling. Texts and their places
# are read from the window by OCR.
#   settings_first_edits.sh LUDORIN LUDORIN-TOOL CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
ludorin=$1
closer=$3

make_home
mkdir -p "$DATA_DIR"
printf 'check_updates_on_start = false\n' >"$DATA_DIR/config.toml"
key=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef

start_xvfb
start_app "$ludorin"
window=$(find_window)

# The reading of the window as "x y w h" lines of the words WORD, top to
# bottom; weak texts (hints, captions) are too faint for the OCR, so fields
# are found beside the words and buttons around them.
places() { awk -v w="$1" '$5 == w { print $1, $2, $3, $4 }' <<<"$SEEN_WORDS" | sort -n -k2,2; }
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Whether anything bright is drawn just right of the settings' tab label:
# the unsaved mark. OCR may read the mark into the word, so the label is
# found by how it begins, and its width is the one read before any edit.
LABEL_WIDTH=""
tab_marked() {
  local x y w h bright
  wait_for_text "$window" "Einstellungen" >/dev/null
  read -r x y w h <<<"$(awk 'index($5, "Einstellungen") == 1 { print $1, $2, $3, $4 }' <<<"$(window_words "$window")" |
    sort -n -k2,2 | head -n1)"
  LABEL_WIDTH=${LABEL_WIDTH:-$w}
  bright=$(/usr/bin/convert "$SMOKE_TMP/ocr.png" -crop "14x${h}+$((x + LABEL_WIDTH + 2))+${y}" +repage \
    -format '%[fx:maxima.r]' info:)
  awk -v s="$bright" 'BEGIN { exit !(s > 0.6) }'
}

click_word "$window" "Einstellungen" top
# "Speichern" and "Verwerfen" are in view although the tab is longer than
# the window.
wait_for_words "$window" "Update-Server" "Sicherheit" "Speichern" "Verwerfen"
tab_marked && die "the tab label is marked before any edit"

# From the bottom up, so that no added row moves a field not yet used. The
# key: its field is the second row below the heading "Sicherheit".
wait_for_words "$window" "Sicherheit"
read -r _ ky _ _ <<<"$(places "Sicherheit" | head -n1)"
click_at 100 $((ky + 52))
xdotool type --delay 15 "$key"
wait_for_words "$window" "Hinzufügen" "Sicherheit"
read -r bx by bw bh <<<"$(places "Hinzufügen" | awk -v y="$ky" '$2 > y' | head -n1)"
click_at $((bx + bw / 2)) $((by + bh / 2))
# The whole key in a row of its own, with "Entfernen" before it: the field
# shows it too until the click is taken.
key_listed() {
  local words y
  words=$(window_words "$window")
  y=$(awk -v k="$key" 'index($5, k) { print $2 }' <<<"$words" | sort -n | head -n1)
  [[ -n $y ]] && awk -v y="$y" '$5 == "Entfernen" && $2 - y < 8 && y - $2 < 8 { found = 1 } END { exit !found }' <<<"$words"
}
wait_for "the key in its row" key_listed

# The server: its field is left of the "Hinzufügen" below "Update-Server".
wait_for_words "$window" "Update-Server"
read -r _ uy _ _ <<<"$(places "Update-Server")"
read -r bx by bw bh <<<"$(places "Hinzufügen" | awk -v y="$uy" '$2 > y' | head -n1)"
click_at $((bx - 60)) $((by + bh / 2))
xdotool type --delay 15 "http://127.0.0.1:9/"
click_at $((bx + bw / 2)) $((by + bh / 2))
wait_for_text "$window" "127.0.0.1:9" >/dev/null

# Two programs: the name field starts the row of "Spiel", the path field
# ends just before its check box.
wait_for_words "$window" "Spiel" "Programm"
read -r px _ _ _ <<<"$(places "Programm" | head -n1)"
read -r sx sy _ sh <<<"$(places "Spiel" | head -n1)"
read -r bx by bw bh <<<"$(places "Hinzufügen" | awk -v y="$sy" '$2 - y < 8 && y - $2 < 8' | head -n1)"
click_at $((px + 40)) $((sy + sh / 2))
xdotool type --delay 15 "Erster"
click_at $((sx - 70)) $((sy + sh / 2))
xdotool type --delay 15 "/usr/bin/true"
click_at $((bx + bw / 2)) $((by + bh / 2))
wait_for_words "$window" "Erster"
click_at $((sx - 70)) $((sy + sh / 2))
xdotool type --delay 15 "/usr/bin/false"
click_at $((bx + bw / 2)) $((by + bh / 2))
# Listed until saved, each with "Entfernen".
wait_for_words "$window" "Erster" "false"
tab_marked || die "no unsaved mark after the tab label"
screenshot "$window" "${SMOKE_SHOT:-$SMOKE_TMP/settings.png}"

# A double click on the first pending program's "Entfernen" removes that row
# only; the one that moved up under the pointer stays.
read -r ex ey ew eh <<<"$(places "Erster" | head -n1)"
remove=$(awk -v y="$ey" '$5 == "Entfernen" && $2 - y < 12 && y - $2 < 12 { print $1, $2, $3, $4 }' <<<"$SEEN_WORDS" | head -n1)
[[ -n "$remove" ]] || die "no 'Entfernen' in the row of Erster"
read -r rx ry rw rh <<<"$remove"
xdotool mousemove --window "$window" $((rx + rw / 2)) $((ry + rh / 2)) click --repeat 2 --delay 90 1
wait_for_text "$window" "Erster" absent
wait_for_words "$window" "false"

# The runner drop-down opens at the click, the mouse held still. The rows
# added above pushed it down: the scroll area goes to its end first.
xdotool mousemove --window "$window" 600 300 click --repeat 15 --delay 30 5
click_word "$window" "Automatisch" left
wait_for_text "$window" "umu-launcher" >/dev/null
quick_click_on "$window" "umu-launcher"  # "Proton (umu-launcher)"
wait_for_text "$window" "Automatisch" absent

# Another tab and back: the edits are still there, and still unsaved.
click_word "$window" "Server" top
wait_for_words "$window" "Noch" "kein"
# The tab label is the topmost word that begins "Einstellungen" (its mark
# may be read into it).
read -r x y w h _ <<<"$(awk 'index($5, "Einstellungen") == 1' <<<"$(window_words "$window")" | sort -n -k2,2 | head -n1)"
xdotool mousemove --window "$window" $((x + 20)) $((y + h / 2)) click 1
wait_for_text "$window" "127.0.0.1:9" >/dev/null
wait_for_text "$window" "$key" >/dev/null
tab_marked || die "the mark went with the tab switch"

click_word "$window" "Speichern" left
wait_for "the saved server" grep -q '127.0.0.1:9' "$DATA_DIR/config.toml"
grep -q "$key" "$DATA_DIR/config.toml" || die "the key was not saved"
grep -q '/usr/bin/false' "$DATA_DIR/config.toml" || die "the program was not saved"
! grep -q '/usr/bin/true' "$DATA_DIR/config.toml" || die "the removed program was saved"
grep -q 'linux_runner = "Umu"' "$DATA_DIR/config.toml" || die "the runner chosen in the drop-down was not saved"
tab_marked && die "the mark stayed after saving"

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "settings first edits smoke test passed"
