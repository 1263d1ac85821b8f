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

# where WORD: "x y w h" of the leftmost whole word WORD (waits for it).
where() {
  wait_for_words "$window" "$1"
  awk -v w="$1" '$5 == w { print $1, $2, $3, $4 }' <<<"$SEEN_WORDS" | sort -n -k1,1 | head -n1
}
# The button BUTTON on the line of the word at x y (right of it).
button_right_of() {
  local x=$1 y=$2 button=$3
  awk -v b="$button" -v x="$x" -v y="$y" '$5 == b && $1 > x && $2 - y < 12 && y - $2 < 12 { print $1, $2, $3, $4 }' \
    <<<"$SEEN_WORDS" | sort -n -k1,1 | head -n1
}
click_at() { xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1; }
# Types TEXT into the field whose hint shows the word HINT, then presses the
# "Hinzufügen" on its line.
add_through() {
  local hint=$1 text=$2 field button
  field=$(where "$hint")
  read -r fx fy fw fh <<<"$field"
  button=$(button_right_of "$fx" "$fy" "Hinzufügen")
  [[ -n "$button" ]] || die "no 'Hinzufügen' beside '$hint'"
  click_at $fx $fy $fw $fh
  xdotool type --delay 15 "$text"
  read -r bx by bw bh <<<"$button"
  click_at $bx $by $bw $bh
}
# Whether anything is drawn just right of the word (the unsaved mark after
# a tab label).
drawn_right_of() {
  local x y w h
  read -r x y w h <<<"$(where "$1")"
  import -window "$window" "$SMOKE_TMP/mark.png"
  local spread
  spread=$(/usr/bin/convert "$SMOKE_TMP/mark.png" -crop "16x${h}+$((x + w + 2))+${y}" +repage \
    -format '%[fx:maxima.r]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.6) }'
}

click_word "$window" "Einstellungen" top
wait_for_words "$window" "Update-Server" "Sicherheit"
# "Speichern" and "Verwerfen" are in view although the tab is longer than
# the window.
wait_for_words "$window" "Speichern" "Verwerfen" "Bibliothek"
drawn_right_of "Einstellungen" && die "the tab label is marked before any edit"

add_through "/srv/ludorin-server" "http://127.0.0.1:9/"
add_through "Hex-Zeichen" "$key"
add_through "Name" "Erster"
add_through "Pfad" "/usr/bin/true"   # the name field keeps "Erster" only once: it was cleared
add_through "Pfad" "/usr/bin/false"
wait_for_text "$window" "$key" >/dev/null  # the whole key, in one row
wait_for_words "$window" "gespeichert:" "Erster" "false"
drawn_right_of "Einstellungen" || die "no unsaved mark after the tab label"
screenshot "$window" "${SMOKE_SHOT:-$SMOKE_TMP/settings.png}"

# A double click on the first pending program's "Entfernen" removes that row
# only; the one that moved up under the pointer stays.
read -r ex ey ew eh <<<"$(where "Erster")"
remove=$(awk -v y="$ey" '$5 == "Entfernen" && $2 - y < 12 && y - $2 < 12 { print $1, $2, $3, $4 }' <<<"$SEEN_WORDS" | head -n1)
[[ -n "$remove" ]] || die "no 'Entfernen' in the row of Erster"
read -r rx ry rw rh <<<"$remove"
xdotool mousemove --window "$window" $((rx + rw / 2)) $((ry + rh / 2)) click --repeat 2 --delay 90 1
wait_for_text "$window" "Erster" absent
wait_for_words "$window" "false" "gespeichert:"

# The runner drop-down opens at the click, the mouse held still.
click_word "$window" "Automatisch" left
wait_for_text "$window" "umu-launcher" >/dev/null
xdotool key Escape
wait_for_text "$window" "umu-launcher" absent

# Another tab and back: the edits are still there, and still unsaved.
click_word "$window" "Server" top
wait_for_words "$window" "Noch" "kein"
click_word "$window" "Einstellungen" top
wait_for_text "$window" "127.0.0.1:9" >/dev/null
wait_for_text "$window" "$key" >/dev/null
drawn_right_of "Einstellungen" || die "the mark went with the tab switch"

click_word "$window" "Speichern" left
wait_for "the saved server" grep -q '127.0.0.1:9' "$DATA_DIR/config.toml"
grep -q "$key" "$DATA_DIR/config.toml" || die "the key was not saved"
grep -q '/usr/bin/false' "$DATA_DIR/config.toml" || die "the program was not saved"
! grep -q '/usr/bin/true' "$DATA_DIR/config.toml" || die "the removed program was saved"
wait_for_words "$window" "gespeichert"
drawn_right_of "Einstellungen" && die "the mark stayed after saving"

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "settings first edits smoke test passed"
