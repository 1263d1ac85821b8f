#!/usr/bin/env bash
# Resident memory of the open window with an empty library, measured beside
# a bare GLFW + ImGui window with ImGui's default font (bench/bare_window.cpp)
# on the same private Xvfb. The difference is what the program itself costs
# on top of GL and the software renderer (goal: at most 20 MiB).
#   bench/window_memory.sh build/ludorin build/bench/bare_window
# Each program is started RUNS times (default 3), in turn; the medians of
# VmRSS, read once the window is drawn and its memory has settled, are
# printed in MiB.
set -euo pipefail

ludorin=$(realpath "$1")
bare=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/timing.sh"
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/ludorin-window-memory-XXXXXX")
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "FAIL: $*" >&2; exit 1; }

# until_true BOUND COMMAND...: polls COMMAND until it succeeds, for at most
# BOUND seconds.
until_true() {
  local give_up=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < give_up)) || return 1
    sleep 0.05
  done
}

# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_true 60 grep -q '^[0-9][0-9]*$' "$work/display" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Drawn: the window's picture is not one flat colour.
drawn() {
  import -window "$1" "$work/shot.png" 2>/dev/null || return 1
  awk -v s="$(/usr/bin/convert "$work/shot.png" -format '%[fx:standard_deviation]' info:)" 'BEGIN { exit !(s > 0.01) }'
}

# Settled: the same figure five reads in a row, a tenth of a second apart.
settled_rss() {
  local pid=$1 last= same=0 now
  local give_up=$((SECONDS + 30))
  while ((same < 5 && SECONDS < give_up)); do
    now=$(rss_kib "$pid")
    if [[ $now == "$last" ]]; then same=$((same + 1)); else same=0; last=$now; fi
    sleep 0.1
  done
  echo "$last"
}

# measure NAME COMMAND...: VmRSS in KiB of the program's drawn window.
measure() {
  local name=$1 window kib
  shift
  export HOME=$work/home
  unset XDG_DATA_HOME
  rm -rf "$HOME"
  mkdir -p "$HOME"
  "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(xdotool search --sync --onlyvisible --name "^$name\$" 2>/dev/null | head -n1)
  [[ -n $window ]] || die "no window named $name: $(cat "$work/app.log")"
  until_true 60 drawn "$window" || die "window $name was not drawn"
  kib=$(settled_rss "$app_pid")
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  echo "$kib"
}

mib() { printf '%.1f' "$(calc "$1 / 1024")"; }

bare_runs=()
window_runs=()
for ((i = 0; i < runs; i++)); do
  bare_runs+=("$(measure "Bare window" "$bare")")
  window_runs+=("$(measure Ludorin "$ludorin")")
done
bare_kib=$(median "${bare_runs[@]}")
window_kib=$(median "${window_runs[@]}")
echo "bare GLFW + ImGui window: $(mib "$bare_kib") MiB"
echo "Ludorin, empty library:   $(mib "$window_kib") MiB (bare + $(mib "$((window_kib - bare_kib))") MiB)"
