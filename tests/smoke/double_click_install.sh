#!/usr/bin/env bash
# The first minutes with a server, by clicks in the real window: a double
# click on "Installieren" switches to the downloads tab and leaves the new
# job loading (the second click lands on nothing); "Abbrechen" of a job that
# has fetched data asks first, and the question shows with the mouse held
# still; "Weiterladen" keeps the job. Texts are read from the window by OCR.
#   double_click_install.sh LUDORIN LUDORIN-TOOL CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../support/nginx.sh"
trap 'stop_nginx; smoke_cleanup' EXIT
ludorin=$1
tool=$2
closer=$3

make_home
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy
srv=$SMOKE_TMP/srv
build=$SMOKE_TMP/build
games=$SMOKE_TMP/spiele
mkdir -p "$DATA_DIR" "$build/bin"
public=$("$tool" keygen --secret "$SMOKE_TMP/secret.key")
printf '#!/bin/sh\n' >"$build/bin/spiel"
chmod +x "$build/bin/spiel"
# Under the speed limit below this takes minutes: the job is still loading
# while the test clicks.
head -c 8000000 /dev/urandom >"$build/daten.pak"
# An entry with a two-line description above it brings the button of
# Sternfahrt down to where the new job's "Abbrechen" appears after the
# switch: the second click of a double click would land on it. (Checked:
# without the guard against the rest of a double click this test fails.)
mkdir -p "$SMOKE_TMP/moor"
printf '#!/bin/sh\n' >"$SMOKE_TMP/moor/moorlauf"
"$tool" publish --secret "$SMOKE_TMP/secret.key" --server "$srv" --id moorlauf --name Moorlauf --version 3 \
  --description "Ein langer Lauf durch das Moor, bei Nebel und bei Nacht, mit Irrlichtern, Stegen, versunkenen Dörfern und einer Karte, die sich bei jedem Schritt ein wenig ändert, bis der Morgen kommt." \
  --build linux="$SMOKE_TMP/moor" --exe linux=moorlauf >/dev/null
"$tool" publish --secret "$SMOKE_TMP/secret.key" --server "$srv" --id sternfahrt --name Sternfahrt \
  --version 1 --build linux="$build" --exe linux=bin/spiel >/dev/null

chmod 755 "$SMOKE_TMP"
start_nginx "$srv" "$SMOKE_TMP" || die "nginx did not start"
cat >"$DATA_DIR/config.toml" <<TOML
install_dir = "$games"
speed_limit_kib = 32
check_updates_on_start = false
servers = ["http://127.0.0.1:$NGINX_PORT/"]
trusted_keys = ["$public"]
TOML

start_xvfb
start_app "$ludorin"
window=$(find_window)

click_word "$window" "Server" top
wait_for_words "$window" "Sternfahrt" "Moorlauf" "Installieren"
# A double click, as a user who double-clicks everything would.
read -r x y w h _ <<<"$(awk '$5 == "Installieren"' <<<"$SEEN_WORDS" | sort -n -k2,2 | tail -n1)"
# Near the top of the button, where "Abbrechen" of the new job appears.
xdotool mousemove --window "$window" $((x + w / 2)) $((y + 1)) click --repeat 2 --delay 90 1

part_present() { compgen -G "$DATA_DIR/downloads/sternfahrt/*.part" >/dev/null && [[ -n $(find "$DATA_DIR/downloads/sternfahrt" -name '*.part' -size +0) ]]; }
wait_for "the first bytes of the job" part_present
wait_for_words "$window" "Sternfahrt" "Lädt"
for word in Abgebrochen Weiterladen; do
  ! awk -v w="$word" '$5 == w { found = 1 } END { exit !found }' <<<"$SEEN_WORDS" ||
    die "the second click reached the new tab: '$word' shows"
done

# "Abbrechen" of the loading job asks; the mouse stays where it clicked.
click_in_row "$window" "Sternfahrt" "Abbrechen"
wait_for_words "$window" "Weiterladen" "gelöscht."
screenshot "$window" "${SMOKE_SHOT:-$SMOKE_TMP/cancel-question.png}"
click_word "$window" "Weiterladen" left
wait_for_text "$window" "Weiterladen" absent
wait_for_words "$window" "Lädt"
part_present || die "the fetched data went away"

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "double click install smoke test passed"
