#!/usr/bin/env bash
# Every tab of the real window with a lived-in data directory: a library of
# projects, hand-added and installed entries, a server on nginx offering one
# installed entry, one with an update and one to install, downloads that
# finished, failed and still run under a speed limit, and filled settings.
# Each tab shows the words that belong to it, read by OCR.
#   tab_screenshots.sh LUDORIN LUDORIN-TOOL CLOSER
# SMOKE_SHOTS=folder keeps the pictures there as library.png, server.png,
# downloads.png and settings.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../support/nginx.sh"
trap 'stop_nginx; smoke_cleanup' EXIT
ludorin=$1
tool=$2
closer=$3
shots=${SMOKE_SHOTS:-$SMOKE_TMP/shots}
mkdir -p "$shots"

make_home
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy
srv=$SMOKE_TMP/srv
games=$SMOKE_TMP/spiele
projects=$SMOKE_TMP/projekte
builds=$SMOKE_TMP/builds
mkdir -p "$DATA_DIR" "$games"

# --- the server ---------------------------------------------------------------
public=$("$tool" keygen --secret "$SMOKE_TMP/secret.key")
publish() {  # ID NAME VERSION DESCRIPTION: the build in $builds/ID
  "$tool" publish --secret "$SMOKE_TMP/secret.key" --server "$srv" --id "$1" --name "$2" --version "$3" \
    --description "$4" --build linux="$builds/$1/linux" --exe linux=bin/start \
    --build windows="$builds/$1/windows" --exe windows=Start.exe >/dev/null
}
build() {  # ID BYTES: a Linux and a Windows build with a level of BYTES
  mkdir -p "$builds/$1/linux/bin" "$builds/$1/windows"
  printf '#!/bin/sh\n' >"$builds/$1/linux/bin/start"
  chmod +x "$builds/$1/linux/bin/start"
  printf 'MZ' >"$builds/$1/windows/Start.exe"
  head -c "$2" /dev/urandom >"$builds/$1/linux/level.dat"
  cp "$builds/$1/linux/level.dat" "$builds/$1/windows/level.dat"
}
build sternfahrt 300000
publish sternfahrt Sternfahrt 1.4 "Eine Reise zu fernen Sternen, mit Kompass und Karte."
build moorlauf 200000
publish moorlauf Moorlauf 2.0 "Ein Wettlauf durch Nebel und Moor."
# Gletscherpost runs for minutes under the speed limit below.
build gletscherpost $((96 << 20))
publish gletscherpost Gletscherpost 0.9 "Briefe zustellen, wo sonst nur Schnee ist."

chmod 755 "$SMOKE_TMP"
start_nginx "$srv" "$SMOKE_TMP" || die "nginx did not start"
url=http://127.0.0.1:$NGINX_PORT/

# Moorlauf 2.0 is installed already; its update 2.1 lacks a file on the
# server, so installing it fails.
"$tool" install --server "$url" --id moorlauf --key "$public" --install-dir "$games" >/dev/null
head -c 1000 /dev/urandom >>"$builds/moorlauf/linux/level.dat"
publish moorlauf Moorlauf 2.1 "Ein Wettlauf durch Nebel und Moor."
missing=$(sha256sum <"$builds/moorlauf/linux/level.dat" | cut -d' ' -f1)
rm "$srv/moorlauf/objects/$missing"

# --- the library, the settings and the history ----------------------------------
sample_projects "$projects"
second_key=$(printf 'zweiter Schlüssel' | sha256sum | cut -d' ' -f1)
cat >"$DATA_DIR/config.toml" <<TOML
library_dirs = ["$projects"]
install_dir = "$games"
speed_limit_kib = 512
max_parallel_downloads = 2
check_updates_on_start = false
auto_install_updates = false
keep_previous_version = true
linux_runner = "Auto"
proton_path = "GE-Proton9-20"
servers = ["$url"]
trusted_keys = ["$public", "$second_key"]

[[manual_entries]]
id = "karteneditor"
name = "Karteneditor"
exe = "/usr/bin/true"
args = []
is_game = false
TOML
now=$(date +%s)
cat >"$DATA_DIR/state.json" <<JSON
{"play": {"sternenfeld": {"seconds": 45230, "last_played": $((now - 7200)), "launches": 38},
          "moorlauf": {"seconds": 12600, "last_played": $((now - 3 * 86400)), "launches": 9},
          "nordlicht": {"seconds": 840, "last_played": $((now - 40 * 86400)), "launches": 2}},
 "total_downloaded": 4815162342,
 "history": [
  {"name": "Nordlicht 0.2", "bytes": 734003200, "seconds": 61.5, "finished_at": $((now - 20 * 86400)), "ok": true},
  {"name": "Gletscherpost 0.8", "bytes": 52428800, "seconds": 12, "finished_at": $((now - 9 * 86400)), "ok": false},
  {"name": "Moorlauf 2.0", "bytes": 1288490188, "seconds": 96, "finished_at": $((now - 3 * 86400)), "ok": true}
 ]}
JSON

# --- the window ------------------------------------------------------------------
start_xvfb
start_app "$ludorin"
window=$(find_window)
wait_for_words "$window" "Sternenfeld" "Moorlauf" "Karteneditor"

# Sternfahrt installs, the Moorlauf update fails, Gletscherpost keeps loading.
click_word "$window" "Server" top
wait_for_words "$window" "Sternfahrt" "Moorlauf" "Gletscherpost"
click_in_row "$window" "Sternfahrt" "Installieren"
wait_for_file "$games/sternfahrt/ludorin.toml"
wait_for_words "$window" "Fertig"

click_word "$window" "Server" top
wait_for_words "$window" "Installiert"
click_word "$window" "Aktualisieren" right
wait_for_words "$window" "Fehler:"

click_word "$window" "Server" top
wait_for_words "$window" "Gletscherpost" "Installiert"
click_in_row "$window" "Gletscherpost" "Installieren"
wait_for_words "$window" "Lädt" "noch" "Verlauf"
xdotool mousemove --window "$window" 1 1
screenshot "$window" "$shots/downloads.png"

click_word "$window" "Server" top
wait_for_words "$window" "Installiert" "Aktualisieren" "Gletscherpost"
screenshot "$window" "$shots/server.png"

click_word "$window" "Bibliothek" top
# Only the library has "Neu laden": until it shows, the words read may
# still be the last tab's, and a click would land there.
wait_for_words "$window" "laden"
click_word "$window" "Sternenfeld" left
wait_for_words "$window" "Starten" "Spielzeit"
xdotool mousemove --window "$window" 1 1
screenshot "$window" "$shots/library.png"

click_word "$window" "Einstellungen" top
wait_for_words "$window" "Bibliothek" "Sicherheit" "Linux"
screenshot "$window" "$shots/settings.png"
# The closing rows lie below the window's height: the wheel brings them up.
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 20 5
wait_for_words "$window" "Speichern" "Verwerfen"

close_and_wait "$window" "$closer" || die "exit status $? after closing, expected 0"
echo "tab screenshots smoke test passed"
