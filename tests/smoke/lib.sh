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

# --- reading the screen -------------------------------------------------------

# OCR of the whole screen: one line per word, "x y width height word", in
# screen pixels.
screen_words() {
  import -window root "$SMOKE_TMP/ocr.png"
  picture_words "$SMOKE_TMP/ocr.png"
}

# The same for a saved picture. Text is white and every background has a
# dark channel, so the darkest channel of each pixel, enlarged, stretched and
# inverted, gives dark text on light for tesseract, on highlighted rows and
# buttons too.
picture_words() {
  /usr/bin/convert "$1" -separate -evaluate-sequence min -resize 200% -level 30%,90% -negate "$SMOKE_TMP/ocr-big.png"
  OMP_THREAD_LIMIT=1 tesseract "$SMOKE_TMP/ocr-big.png" - -l deu tsv 2>/dev/null |
    awk -F'\t' 'NR > 1 && $12 != "" { printf "%d %d %d %d %s\n", $7 / 2, $8 / 2, $9 / 2, $10 / 2, $12 }'
}

# Waits until a word containing TEXT is on the screen (or, with "absent",
# until none is) and prints the first match. The bound only keeps a broken
# build from hanging.
wait_for_text() {
  local text=$1 mode=${2:-present} words match
  for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || die "program ended early: $(cat "$SMOKE_TMP/app.log")"
    words=$(screen_words)
    match=$(grep -F -- "$text" <<<"$words" | head -n1 || true)
    if [[ "$mode" == present && -n "$match" ]]; then echo "$match"; return 0; fi
    if [[ "$mode" == absent && -z "$match" ]]; then return 0; fi
  done
  [[ -n "${SMOKE_KEEP:-}" ]] && cp "$SMOKE_TMP/ocr.png" "$SMOKE_KEEP"
  die "waited in vain for '$text' to be $mode on the screen; it shows: $(awk '{ printf "%s ", $5 }' <<<"$words")"
}

# Moves to the middle of the word (the leftmost where it stands more than
# once) and presses and releases at once, as a
# touchpad tap does; the mouse then stays there.
quick_click_on() {
  local x y w h _
  wait_for_text "$1" >/dev/null
  read -r x y w h _ <<<"$(grep -F -- "$1" <<<"$(screen_words)" | sort -n -k1,1 | head -n1)"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousedown 1 mouseup 1
}

# Of the named list rows, prints those drawn with a highlight behind them:
# the pixel just right of the row's text is compared with the panel's own
# background far below the rows.
highlighted_rows() {
  local shot=$1 words name x y w h _ pixel background out=()
  shift
  words=$(picture_words "$shot")
  for name in "$@"; do
    # The list is the leftmost place a name stands (the heading repeats it).
    read -r x y w h _ <<<"$(grep -F -- "$name" <<<"$words" | sort -n -k1,1 | head -n1)"
    [[ -n "${x:-}" ]] || die "row $name not found"
    pixel=$(pixel_at "$shot" $((x + w + 8)) $((y + h / 2)))
    background=$(pixel_at "$shot" $((x + w + 8)) $((y + 300)))
    [[ "$pixel" != "$background" ]] && out+=("$name")
  done
  echo "${out[*]}"
}

pixel_at() { /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# Waits for a file to appear.
wait_for_file() {
  for _ in $(seq 1 600); do
    [[ -e "$1" ]] && return 0
    sleep 0.05
  done
  die "waited in vain for $1"
}
