#!/usr/bin/env bash
# ludorin-tool install end to end: a release published with the tool and
# served by nginx on 127.0.0.1 installs, shows up in `list --json`, updates
# by fetching only the changed file's bytes while a file the user created is
# carried over and the previous version is kept, and an update interrupted
# with Ctrl-C resumes with a byte range on the next run.
#   install_roundtrip.sh LUDORIN LUDORIN_TOOL
set -euo pipefail

tool=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/nginx.sh"
work=$(mktemp -d)
cleanup() { stop_nginx; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private home and no proxy between us and 127.0.0.1.
export HOME=$work/home XDG_DATA_HOME=$work/home/data
data=$XDG_DATA_HOME/ludorin
mkdir -p "$data"
unset ALL_PROXY all_proxy HTTPS_PROXY https_proxy HTTP_PROXY http_proxy NO_PROXY no_proxy

id=sternfahrt
games=$work/spiele
target=$games/$id
build=$work/build
srv=$work/srv

# Version 1: a program, a level and a settings file.
mkdir -p "$build/bin" "$build/daten"
printf '#!/bin/sh\necho spiel\n' > "$build/bin/spiel"
chmod +x "$build/bin/spiel"
head -c 300000 /dev/urandom > "$build/daten/level1.dat"
printf 'sprache=de\n' > "$build/daten/optionen.ini"

public=$("$tool" keygen --secret "$work/secret.key")
publish() {
  "$tool" publish --secret "$work/secret.key" --server "$srv" --id "$id" --name Sternfahrt \
    --version "$1" --build linux="$build" --exe linux=bin/spiel > /dev/null
}
publish 1

chmod 755 "$work"
start_nginx "$srv" "$work" || fail "nginx did not start"
url=http://127.0.0.1:$NGINX_PORT

# Keys and install folder come from the saved settings.
cat > "$data/config.toml" <<TOML
install_dir = "$games"
keep_previous_version = true
trusted_keys = ["$public"]
TOML

# Compares the installed files (without the install's own index and
# manifest) with the build folder plus the expected extra files.
same_files() {
  local dir=$1 build_dir=$2 extra
  shift 2
  diff <( (cd "$build_dir" && find . -type f -printf '%P\n'; for extra in "$@"; do echo "$extra"; done) | sort) \
       <(cd "$dir" && find . -type f ! -path './.ludorin/*' ! -name ludorin.toml -printf '%P\n' | sort) \
    || fail "$dir holds other files than the build"
  (cd "$build_dir" && find . -type f -printf '%P\0' | xargs -0 sha256sum) > "$work/sums"
  (cd "$dir" && sha256sum --quiet -c "$work/sums") || fail "$dir differs from the build"
}
listed_version() {
  "$tool" list --json | grep -o "{[^}]*\"id\":\"$id\"[^}]*}" | grep '"source":"installed"' \
    | grep -o '"version":"[^"]*"' || true
}
objects_fetched() {  # nginx log lines from line $1 on: object requests
  tail -n +"$1" "$NGINX_LOG" | grep "^GET /$id/objects/" || true
}

# First install.
out=$("$tool" install --server "$url" --id "$id" 2> "$work/err") || fail "install failed: $(cat "$work/err")"
grep -qx "Installiert: Sternfahrt 1 in $target" <<< "$out" || fail "no success line in: $out"
same_files "$target" "$build"
[[ -x $target/bin/spiel ]] || fail "the program file is not executable"
[[ $(listed_version) == '"version":"1"' ]] || fail "list does not show version 1 installed: $("$tool" list --json)"
grep -q '"name": "Sternfahrt 1"' "$data/state.json" || fail "the install is not in the history: $(cat "$data/state.json")"
[[ ! -e $data/downloads/$id ]] || fail "the job folder stayed after the install"

# The user's save, then version 2 with one changed file.
mkdir -p "$target/saves"
printf 'level 3, 1200 Punkte\n' > "$target/saves/spielstand.sav"
cp -a "$build" "$work/build-v1"
printf 'sprache=de\nvollbild=ja\n' > "$build/daten/optionen.ini"
publish 2
changed_size=$(stat -c %s "$build/daten/optionen.ini")
changed_sha=$(sha256sum < "$build/daten/optionen.ini" | cut -d' ' -f1)

log_from=$(($(wc -l < "$NGINX_LOG") + 1))
out=$("$tool" install --server "$url" --id "$id" 2> "$work/err") || fail "update failed: $(cat "$work/err")"
fetched=$(objects_fetched "$log_from")
[[ $(wc -l <<< "$fetched") == 1 && $fetched == "GET /$id/objects/$changed_sha HTTP/1.1 200 $changed_size "* ]] \
  || fail "the update fetched more than the changed file: $fetched"
same_files "$target" "$build" saves/spielstand.sav
same_files "$target.old" "$work/build-v1" saves/spielstand.sav
[[ $(listed_version) == '"version":"2"' ]] || fail "list does not show version 2: $("$tool" list --json)"

# Version 3 with a big new level; Ctrl-C in the middle of it under a speed
# limit, then a run without limit continues from the partial file.
cp -a "$build" "$work/build-v2"
head -c $((24 << 20)) /dev/urandom > "$build/daten/level2.dat"
publish 3
level2_sha=$(sha256sum < "$build/daten/level2.dat" | cut -d' ' -f1)
part=$data/downloads/$id/$level2_sha.part

"$tool" install --server "$url" --id "$id" --limit 4096 > "$work/out" 2> "$work/err" &
pid=$!
give_up=$((SECONDS + 120))
until [[ -f $part ]] && (($(stat -c %s "$part") >= 1 << 20)); do
  kill -0 "$pid" 2>/dev/null || fail "install ended before it could be interrupted: $(cat "$work/err")"
  ((SECONDS < give_up)) || fail "no partial file appeared"
  sleep 0.05
done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[[ $status == 130 ]] || fail "an interrupted install exits with $status"
grep -q 'Angehalten – der nächste Aufruf setzt den Download fort' "$work/err" || fail "no pause message: $(cat "$work/err")"
[[ -f $part ]] || fail "the partial file went away"
kept=$(stat -c %s "$part")
((kept > 0 && kept < (24 << 20))) || fail "partial file of $kept bytes"
same_files "$target" "$work/build-v2" saves/spielstand.sav
[[ $(listed_version) == '"version":"2"' ]] || fail "the interrupted update touched the installed version"

log_from=$(($(wc -l < "$NGINX_LOG") + 1))
out=$("$tool" install --server "$url" --id "$id" 2> "$work/err") || fail "resumed install failed: $(cat "$work/err")"
resumed=$(objects_fetched "$log_from")
grep -q "^GET /$id/objects/$level2_sha HTTP/1.1 206 $(((24 << 20) - kept)) \"bytes=$kept-\"$" <<< "$resumed" \
  || fail "no range request from byte $kept: $resumed"
same_files "$target" "$build" saves/spielstand.sav
[[ $(listed_version) == '"version":"3"' ]] || fail "list does not show version 3"
[[ ! -e $data/downloads/$id ]] || fail "the job folder stayed after the install"

echo "install round trip ok (nginx on port $NGINX_PORT, resumed at byte $kept)"
