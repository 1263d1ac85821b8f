# Helpers for the window smoke tests: a private Xvfb, the real program with a
# temporary HOME, screenshots and a polite close. Source it; not a test itself.

set -euo pipefail

SMOKE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/ludorin-smoke-XXXXXX")
XVFB_PID=""
APP_PID=""

smoke_cleanup() {
  [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$SMOKE_TMP"
}
trap smoke_cleanup EXIT

die() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY.
start_xvfb() {
  local fdfile="$SMOKE_TMP/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fdfile" 2>"$SMOKE_TMP/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 1 200); do
    [[ -s "$fdfile" ]] && break
    sleep 0.05
  done
  [[ -s "$fdfile" ]] || die "Xvfb did not start: $(cat "$SMOKE_TMP/xvfb.log")"
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
}

# A fresh HOME whose data directory is $HOME/.local/share/ludorin.
make_home() {
  export HOME="$SMOKE_TMP/home"
  unset XDG_DATA_HOME
  mkdir -p "$HOME"
  DATA_DIR="$HOME/.local/share/ludorin"
}

# Starts the program in the background; its output goes to $SMOKE_TMP/app.log.
start_app() {
  "$1" >"$SMOKE_TMP/app.log" 2>&1 &
  APP_PID=$!
}

# Prints the id of the visible window named exactly "Ludorin".
find_window() {
  local id=""
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name '^Ludorin$' 2>/dev/null | head -n1 || true)
    [[ -n "$id" ]] && break
    kill -0 "$APP_PID" 2>/dev/null || die "program ended early: $(cat "$SMOKE_TMP/app.log")"
    sleep 0.05
  done
  [[ -n "$id" ]] || die "no window named Ludorin"
  echo "$id"
}

# Saves the screen and fails when it is one flat colour.
screenshot() {
  local out=$1
  import -window root "$out"
  local spread
  spread=$(/usr/bin/convert "$out" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || die "screenshot is blank (spread $spread)"
}

# Closes the window as a window manager would and returns the exit status.
close_and_wait() {
  local window=$1 closer=$2
  "$closer" "$window"
  local status=0
  wait "$APP_PID" || status=$?
  APP_PID=""
  return "$status"
}
