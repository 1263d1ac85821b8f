#!/usr/bin/env bash
# From a server to an installed game by clicks in the real window: a release
# published with ludorin-tool and served by nginx on 127.0.0.1 shows up in
# the server tab after a click on "Aktualisieren", "Installieren" switches to
# the downloads tab where the job finishes, the files lie in the install
# folder and the library lists the entry as installed. A file removed from
# the installation is found by "Dateien prüfen" and fetched again by
# "Reparieren". Then an update found
# by "Nach Updates suchen" is installed and "Vorherige Version" brings the
# first version back. Every text is read from the window by OCR.
#   server_install_clicks.sh LUDORIN LUDORIN-TOOL CLOSER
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
id=sternfahrt
srv=$SMOKE_TMP/srv
build=$SMOKE_TMP/build
games=$SMOKE_TMP/spiele
mkdir -p "$DATA_DIR" "$build/bin" "$build/daten" "$SMOKE_TMP/moor"

public=$("$tool" keygen --secret "$SMOKE_TMP/secret.key")
# Another entry first, so that the click on "Aktualisieren" has something
# new to show.
printf '#!/bin/sh\n' >"$SMOKE_TMP/moor/moorlauf"
"$tool" publish --secret "$SMOKE_TMP/secret.key" --server "$srv" --id moorlauf --name Moorlauf \
  --version 3 --build linux="$SMOKE_TMP/moor" --exe linux=moorlauf >/dev/null

printf '#!/bin/sh\necho spiel\n' >"$build/bin/spiel"
chmod +x "$build/bin/spiel"
head -c 300000 /dev/urandom >"$build/daten/level1.dat"
printf 'sprache=de\n' >"$build/daten/optionen.ini"
publish_sternfahrt() {
  "$tool" publish --secret "$SMOKE_TMP/secret.key" --server "$srv" --id "$id" --name Sternfahrt \
    --version "$1" --description "Eine Reise zu fernen Sternen." --build linux="$build" --exe linux=bin/spiel >/dev/null
}

# nginx's workers must be able to enter the folders.
chmod 755 "$SMOKE_TMP"
start_nginx "$srv" "$SMOKE_TMP" || die "nginx did not start"
catalog_fetches() { grep -c '^GET /catalog.json ' "$NGINX_LOG" || true; }
fetched_twice() { [[ $(catalog_fetches) == 2 ]]; }

cat >"$DATA_DIR/config.toml" <<TOML
install_dir = "$games"
keep_previous_version = true
check_updates_on_start = false
servers = ["http://127.0.0.1:$NGINX_PORT/"]
trusted_keys = ["$public"]
TOML

start_xvfb
start_app "$ludorin"
window=$(find_window)

# Entering the tab fetches the catalog; the hint of the empty library also
# names the server, so the tab is the topmost "Server".
click_word "$window" "Server" top
wait_for_words "$window" "Moorlauf" "Installieren"
[[ $(catalog_fetches) == 1 ]] || die "entering the tab fetched the catalog $(catalog_fetches) times"

publish_sternfahrt 1.4
click_word "$window" "Aktualisieren" left
wait_for "a second catalog fetch" fetched_twice
click_in_row "$window" "Sternfahrt" "Installieren"

# The installed files are the build's, the program still executable.
same_files() {
  local dir=$1 build=$2
  diff <(cd "$build" && find . -type f -printf '%P\n' | sort) \
    <(cd "$dir" && find . -type f ! -path './.ludorin/*' ! -name ludorin.toml -printf '%P\n' | sort) ||
    die "$dir holds other files than the build"
  (cd "$build" && find . -type f -printf '%P\0' | xargs -0 sha256sum) >"$SMOKE_TMP/sums"
  (cd "$dir" && sha256sum --quiet -c "$SMOKE_TMP/sums") || die "$dir differs from the build"
}
wait_for_file "$games/$id/ludorin.toml"
same_files "$games/$id" "$build"
[[ -x $games/$id/bin/spiel ]] || die "the program is not executable"

# The window went to the downloads tab, where the job is finished and in
# the history.
wait_for_words "$window" "Verlauf" "Sternfahrt" "Fertig" "100%" "OK"
screenshot "$window" "${SMOKE_SHOT:-$SMOKE_TMP/downloads.png}"

# The server tab now says it is installed; the library lists it with the
# actions of an installed entry.
click_word "$window" "Server" top
wait_for_words "$window" "Installiert"
click_word "$window" "Bibliothek" top
# Only the library has "Neu laden": until it shows, the words read may
# still be the last tab's, and a click would land there.
wait_for_words "$window" "laden"
click_word "$window" "Sternfahrt" left
wait_for_words "$window" "Deinstallieren"

# "Dateien prüfen" finds a file that went missing, and "Reparieren" fetches
# it again while the user's own file stays.
rm "$games/$id/daten/optionen.ini"
printf 'mein Stand\n' >"$games/$id/spielstand.sav"
click_word "$window" "prüfen" left
# The damage line is read; its heading, in light red, is no good for OCR.
wait_for_text "$window" "optionen.ini" >/dev/null
click_word "$window" "Reparieren" left
wait_for_file "$games/$id/daten/optionen.ini"
wait_for "the repair job to finish" test ! -e "$DATA_DIR/downloads/$id"
[[ $(cat "$games/$id/spielstand.sav") == "mein Stand" ]] || die "the repair touched the user's file"
rm "$games/$id/spielstand.sav"
same_files "$games/$id" "$build"

# Version 2 with a changed file, found and installed from the details panel.
cp -a "$build" "$SMOKE_TMP/build-1.4"
printf 'sprache=de\nvollbild=ja\n' >"$build/daten/optionen.ini"
publish_sternfahrt 2.0
click_word "$window" "suchen" left # "Nach Updates suchen"
click_word "$window" "installieren" left # "Update installieren", once found
wait_for "version 2.0 installed" grep -q '"2.0"' "$games/$id/ludorin.toml"
same_files "$games/$id" "$build"
wait_for_words "$window" "v2.0"

# "Vorherige Version" exchanges the folders: 1.4 is current again. The
# pointer then leaves the button, whose hover text would cover the badges.
click_word "$window" "Vorherige" left
wait_for "version 1.4 current again" grep -q '"1.4"' "$games/$id/ludorin.toml"
same_files "$games/$id" "$SMOKE_TMP/build-1.4"
grep -q '"2.0"' "$games/$id.old/ludorin.toml" || die "the previous folder does not hold 2.0"
xdotool mousemove --window "$window" 1 1
wait_for_text "$window" "v2.0" absent
wait_for_text "$window" "1.4" >/dev/null

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "server install by clicks smoke test passed (nginx on port $NGINX_PORT)"
