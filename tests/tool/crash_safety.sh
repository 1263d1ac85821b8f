#!/usr/bin/env bash
# ludorin-tool install killed with SIGKILL at many points of an update: after
# every kill the installed folder holds the complete old version or the
# complete new one (with the file the user created), and the next run
# completes the update.
#   crash_safety.sh LUDORIN_TOOL
#
# Kill points are conditions seen on disk (job folder, partial and finished
# objects, the staging folder filling up, the previous version appearing)
# and, in a second part, growing random delays. Where a kill lands is a
# matter of timing; what is checked after it is not.
set -euo pipefail

tool=$1
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null || true
  [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home XDG_DATA_HOME=$work/home/data
data=$XDG_DATA_HOME/ludorin
mkdir -p "$data"

id=flotte
srv=$work/srv
games=$work/spiele
target=$games/$id
staging=$games/$id.staging
jobdir=$data/downloads/$id
user_file=saves/kapitel-2.sav

# Version 1: many small files in a few folders (some empty, some alike) and
# a few bigger ones.
v1=$work/v1
for i in $(seq 1 500); do
  f=$v1/daten/$((i % 40))/teil-$i.bin
  mkdir -p "${f%/*}"
  head -c $(((i * 7919) % 6000)) /dev/urandom > "$f"
done
printf 'gleich\n' | tee "$v1/daten/a.txt" "$v1/daten/b.txt" > /dev/null
for i in 1 2 3 4; do head -c $((3 << 19)) /dev/urandom > "$v1/gross-$i.pak"; done
# Large enough to be published in chunks of about 1 MiB.
head -c $((6 << 20)) /dev/urandom > "$v1/karte.pak"
mkdir -p "$v1/bin"
printf '#!/bin/sh\necho flotte\n' > "$v1/bin/flotte"
chmod +x "$v1/bin/flotte"

# Version 2: every third small file and two big ones changed, some files
# dropped, some added, one content moved to another path, a part of the
# chunked file changed.
v2=$work/v2
cp -a "$v1" "$v2"
for i in $(seq 3 3 500); do head -c $(((i * 104729) % 6000)) /dev/urandom > "$v2/daten/$((i % 40))/teil-$i.bin"; done
for i in $(seq 5 20 500); do rm "$v2/daten/$((i % 40))/teil-$i.bin"; done
mkdir -p "$v2/neu"
for i in $(seq 1 60); do head -c $((i * 50)) /dev/urandom > "$v2/neu/datei-$i.bin"; done
head -c $((3 << 19)) /dev/urandom > "$v2/gross-2.pak"
head -c $((3 << 19)) /dev/urandom > "$v2/gross-4.pak"
mv "$v2/gross-3.pak" "$v2/neu/gross-3-verschoben.pak"
# One MiB changed inside the chunked file: the update fetches only the
# chunks around it and assembles the rest from version 1.
head -c $((1 << 20)) /dev/urandom | dd of="$v2/karte.pak" bs=1M seek=2 conv=notrunc status=none

"$tool" keygen --secret "$work/secret.key" > "$work/public.key"
publish() {
  "$tool" publish --secret "$work/secret.key" --server "$srv" --id "$id" --name Flotte --version "$1" \
    --build linux="$2" --exe linux=bin/flotte > /dev/null
}
cat > "$data/config.toml" <<TOML
install_dir = "$games"
keep_previous_version = true
trusted_keys = ["$(cat "$work/public.key")"]
TOML

# "sha  path" of every file of a build, plus the user's file.
printf 'level 7\n' > "$work/user.sav"
expected() {
  (cd "$1" && find . -type f -printf '%P\0' | xargs -0 sha256sum
   sha256sum < "$work/user.sav" | sed "s|-\$|$user_file|") | sort -k2
}
installed() {
  (cd "$1" && find . -type f ! -path './.ludorin/*' ! -name ludorin.toml -printf '%P\0' | xargs -0 -r sha256sum) \
    | sort -k2
}

install() { "$tool" install --server "$srv" --id "$id" "$@"; }

publish 1 "$v1"
install > "$work/out" 2>&1 || fail "first install failed: $(cat "$work/out")"
mkdir -p "$target/saves"
cp "$work/user.sav" "$target/$user_file"
expected "$v1" > "$work/expected-1"
expected "$v2" > "$work/expected-2"
installed "$target" | cmp -s - "$work/expected-1" || fail "version 1 was not installed completely"
cp -a "$games" "$work/spiele-v1"
publish 2 "$v2"

# Which version the installed folder holds: 1 or 2, complete with the
# user's file, index and manifest; anything else fails the test.
check_complete() {
  local when=$1 v
  [[ -d $target ]] || fail "$when: $target is missing ($(ls "$games"))"
  installed "$target" > "$work/now"
  for v in 1 2; do
    if cmp -s "$work/now" "$work/expected-$v"; then
      grep -q "\"version\":\"$v\"" "$target/.ludorin/files.json" || fail "$when: index of version $v missing"
      grep -Eq "^version = [\"']$v[\"']" "$target/ludorin.toml" || fail "$when: manifest of version $v missing"
      echo "$v"
      return
    fi
  done
  diff "$work/expected-1" "$work/now" | head -n 5 >&2 || true
  fail "$when: $target is neither version 1 nor version 2"
}

# Runs the install to its end and checks the finished update. A kill after
# the exchange already left version 2 with version 1 kept as the previous
# one; the next run then finds version 2 installed and leaves both alone.
check_finishes() {
  local when=$1 version=$2
  if [[ $version == 2 ]]; then
    installed "$target.old" | cmp -s - "$work/expected-1" || fail "$when: previous version not kept whole"
  fi
  install > "$work/out" 2>&1 || fail "$when: the next run failed: $(cat "$work/out")"
  [[ $(check_complete "$when, next run") == 2 ]] || fail "$when: the next run did not install version 2"
  [[ ! -e $staging && ! -e $jobdir ]] || fail "$when: staging or job folder left after the update"
  installed "$target.old" | cmp -s - "$work/expected-1" || fail "$when: previous version not kept whole"
}

reset_to_v1() {
  rm -rf "$games" "$data/downloads"
  cp -a "$work/spiele-v1" "$games"
}

# Where the update was when the kill came.
declare -A landed=()
note_landing() {
  local where
  if [[ $1 == finished ]]; then where="finished before the kill"
  elif [[ $2 == 2 ]]; then where="after the exchange"
  elif [[ -e $staging ]]; then where="while staging"
  elif [[ -e $jobdir ]]; then where="while transferring"
  else where="before the transfer"
  fi
  landed[$where]=$((${landed[$where]:-0} + 1))
}

# Starts an update under a speed limit (so that the transfer lasts a while).
# The tool itself in the background, not a function: a function would run in
# a subshell, and the kill would hit that instead of the tool.
start_update() {
  "$tool" install --server "$srv" --id "$id" --limit 20480 > "$work/out" 2>&1 &
  pid=$!
}
# Kills it; outcome "killed", or "finished" when it had ended by itself.
kill_update() {
  kill -9 "$pid" 2>/dev/null || true
  local status=0
  wait "$pid" 2>/dev/null || status=$?
  pid=
  case $status in
    0) outcome=finished ;;
    137) outcome=killed ;;
    *) fail "the update failed by itself ($status): $(cat "$work/out")" ;;
  esac
}
# Kills the update once the condition holds (or lets it end first).
kill_when() {
  start_update
  while ! "$@"; do
    kill -0 "$pid" 2>/dev/null || break
  done
  kill_update
}

# Paths in the order the install fills the staging folder (release order).
mapfile -t paths < <(grep -o '"path": *"[^"]*"' "$srv/$id/latest.json" | sed 's/.*"\([^"]*\)"$/\1/')
sha_of() { sha256sum < "$v2/$1" | cut -d' ' -f1; }
conditions=(
  "true"
  "test -d $jobdir"
  "test -e $jobdir/$(sha_of gross-2.pak).part"
  "test -e $jobdir/$(sha_of gross-2.pak)"
  "test -e $jobdir/$(sha_of gross-4.pak).part"
  "test -d $staging"
  "test -e $staging/${paths[$((${#paths[@]} / 10))]}"
  "test -e $staging/${paths[$((${#paths[@]} / 2))]}"
  "test -e $staging/karte.pak"
  "test -e $staging/${paths[$((${#paths[@]} - 1))]}"
  "test -e $staging/$user_file"
  "test -e $staging/.ludorin/files.json"
  "test -e $staging/ludorin.toml"
  "test -d $target.old"
)

kills=0
for condition in "${conditions[@]}"; do
  reset_to_v1
  kill_when $condition
  version=$(check_complete "kill at '$condition'")
  # The chunked file is assembled from chunks: its whole object never comes.
  if [[ $condition == *karte.pak* ]] && compgen -G "$jobdir/$(sha_of karte.pak)*" > /dev/null; then
    fail "the chunked file was fetched whole"
  fi
  [[ $outcome == finished && $version != 2 ]] && fail "a run that ended by itself left version $version"
  note_landing "$outcome" "$version"
  kills=$((kills + 1))
  check_finishes "kill at '$condition'" "$version"
done

# One update killed again and again after growing random delays: every run
# continues what the killed ones left.
reset_to_v1
after_ms() {
  local give_up=$((SECONDS + 120))
  until [[ -d $jobdir ]] || ! kill -0 "$pid" 2>/dev/null; do ((SECONDS < give_up)) || return 0; done
  sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"
}
for round in $(seq 1 20); do
  delay=$((round * 100 + RANDOM % 100))
  start_update
  after_ms "$delay"
  kill_update
  version=$(check_complete "kill $round after ${delay} ms")
  [[ $outcome == finished && $version != 2 ]] && fail "a run that ended by itself left version $version"
  note_landing "$outcome" "$version"
  kills=$((kills + 1))
  # Once version 2 is in place the update is over: another run would be a
  # new install of the same version, which first removes the kept version
  # 1 as every install does.
  [[ $outcome == finished || $version == 2 ]] && break
done
check_finishes "after the repeated kills" "$version"

summary=
for where in "${!landed[@]}"; do summary+="${summary:+, }$where: ${landed[$where]}"; done
echo "crash safety ok: $kills runs ($summary)"
