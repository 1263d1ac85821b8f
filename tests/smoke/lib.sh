# Helpers for the window smoke tests: a private Xvfb, the real program with a
# temporary HOME, screenshots and a polite close. Source it; not a test itself.
#
# Nothing here sleeps for a fixed time: every step waits for what it needs
# (a display, a window, a drawn picture, an exit) and gives up after a bound
# that only a broken build reaches.

set -euo pipefail

SMOKE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/ludorin-smoke-XXXXXX")
XVFB_PID=""
APP_PID=""
# Seconds any one wait may take; generous, as nine of these tests may share
# two cores with llvmpipe.
WAIT_BOUND=${WAIT_BOUND:-120}

smoke_cleanup() {
  [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$SMOKE_TMP"
}
trap smoke_cleanup EXIT

die() { echo "FAIL: $*" >&2; exit 1; }

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds. Fails
# when the bound passes or the program under test ends first.
wait_for() {
  local what=$1
  shift
  local give_up=$((SECONDS + WAIT_BOUND))
  until "$@"; do
    if [[ -n "$APP_PID" ]] && ! kill -0 "$APP_PID" 2>/dev/null; then
      die "program ended while waiting for $what: $(cat "$SMOKE_TMP/app.log")"
    fi
    ((SECONDS < give_up)) || die "gave up waiting for $what"
    sleep 0.05
  done
}

# Starts Xvfb on a display no other server uses and exports DISPLAY. Xvfb
# picks the number itself and writes it once it accepts connections.
# -noreset: otherwise the server resets whenever its last client leaves (a
# probe of xdotool, say), and a client connecting meanwhile is refused.
start_xvfb() {
  local fdfile="$SMOKE_TMP/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fdfile" 2>"$SMOKE_TMP/xvfb.log" &
  XVFB_PID=$!
  xvfb_ready() {
    kill -0 "$XVFB_PID" 2>/dev/null || die "Xvfb ended: $(cat "$SMOKE_TMP/xvfb.log")"
    grep -q '^[0-9][0-9]*$' "$fdfile"
  }
  wait_for "Xvfb to start" xvfb_ready
  export DISPLAY=":$(cat "$fdfile")"
}

# A fresh HOME whose data directory is $HOME/.local/share/ludorin.
make_home() {
  export HOME="$SMOKE_TMP/home"
  unset XDG_DATA_HOME
  mkdir -p "$HOME"
  DATA_DIR="$HOME/.local/share/ludorin"
}

# sample_projects DIR: three project folders for the library (Sternenfeld
# with a program for Linux and Windows, Nordlicht for Windows only, and
# "Äußere Werkstatt", a program without a start file).
sample_projects() {
  local projects=$1
  mkdir -p "$projects/sternenfeld/bin" "$projects/nordlicht" "$projects/werkstatt"
  cat >"$projects/sternenfeld/ludorin.toml" <<'TOML'
id = "sternenfeld"
name = "Sternenfeld"
version = "1.4.2"
description = "Ein ruhiges Weltraumspiel über Handel, Sterne und lange Reisen."

[launch.linux]
exe = "bin/sternenfeld"

[launch.windows]
exe = "bin/Sternenfeld.exe"
TOML
  printf '#!/bin/sh\n' >"$projects/sternenfeld/bin/sternenfeld"
  chmod +x "$projects/sternenfeld/bin/sternenfeld"
  cat >"$projects/nordlicht/ludorin.toml" <<'TOML'
name = "Nordlicht"
version = "0.3"
[launch.windows]
exe = "Nordlicht.exe"
TOML
  cat >"$projects/werkstatt/ludorin.toml" <<'TOML'
name = "Äußere Werkstatt"
kind = "program"
TOML
}

# Starts the program (a command and its arguments) in the background; its
# output goes to $SMOKE_TMP/app.log.
start_app() {
  "$@" >"$SMOKE_TMP/app.log" 2>&1 &
  APP_PID=$!
}

# Prints the id of the visible window named exactly "Ludorin".
find_window() {
  local found="$SMOKE_TMP/window-id"
  window_mapped() {
    xdotool search --onlyvisible --name '^Ludorin$' 2>/dev/null | head -n1 >"$found" || true
    [[ -s "$found" ]]
  }
  wait_for "a window named Ludorin" window_mapped
  cat "$found"
}

# How much the picture varies; 0 for a single flat colour.
picture_spread() {
  /usr/bin/convert "$1" -format '%[fx:standard_deviation]' info:
}

# screenshot WINDOW FILE: the window's content, once it is drawn (not one
# flat colour).
screenshot() {
  local window=$1 out=$2
  drawn() {
    import -window "$window" "$out" 2>/dev/null || return 1
    awk -v s="$(picture_spread "$out")" 'BEGIN { exit !(s > 0.01) }'
  }
  wait_for "the window to be drawn" drawn
}

# grey_profile PICTURE GEOMETRY rows|columns: the darkest and the brightest
# grey of every row (or column) of a region of the picture, as "INDEX LOW
# HIGH" lines, after a first line with the background: the most common grey.
# Perl (always on Debian) because awk is slow over every pixel.
grey_profile() {
  local picture=$1 geometry=$2 along=$3
  /usr/bin/convert "$picture" -crop "$geometry" +repage -colorspace gray -depth 8 pgm:- |
    perl -MList::Util=min,max -e '
      my $along = shift;
      local $/;
      my $data = <STDIN>;
      $data =~ s/\AP5\s+(\d+)\s+(\d+)\s+\d+\s//s or die "no picture\n";
      my ($width, $height) = ($1, $2);
      my @count = (0) x 256;
      $count[$_]++ for unpack "C*", $data;
      my @greys = sort { $count[$b] <=> $count[$a] } 0 .. 255;
      print "$greys[0]\n";
      if ($along eq "rows") {
        for my $y (0 .. $height - 1) {
          my @line = unpack "C*", substr($data, $y * $width, $width);
          print "$y ", min(@line), " ", max(@line), "\n";
        }
      } else {
        my @pixels = unpack "C*", $data;
        for my $x (0 .. $width - 1) {
          my @line = @pixels[map { $_ * $width + $x } 0 .. $height - 1];
          print "$x ", min(@line), " ", max(@line), "\n";
        }
      }
    ' "$along"
}

# text_lines_of_last_panel PICTURE X0 WIDTH: the lines of text in a column
# of the picture (X0 to X0+WIDTH), in the last stretch between horizontal
# rules that holds any: "TOP BOTTOM" per line, top to bottom. A rule is a
# row of one grey other than the background (a separator or a window
# border); text is any pixel far brighter than the background. Rows of text
# less than 3 pixels apart are one line (the dots of an "Ä").
text_lines_of_last_panel() {
  grey_profile "$1" "${3}x100000+${2}+0" rows |
    awk '
      NR == 1 { bg = $1; top = -1; next }
      function end_line() { if (top >= 0) { lines = lines top " " bottom "\n"; top = -1 } }
      $2 == $3 && $2 != bg {
        end_line()
        if (lines != "") { kept = lines; lines = "" }
        next
      }
      $3 > bg + 140 {
        if (top >= 0 && $1 - bottom < 3) bottom = $1
        else { end_line(); top = $1; bottom = $1 }
      }
      END {
        end_line()
        if (lines != "") kept = lines
        printf "%s", kept
      }
    '
}

# first_vertical_rule PICTURE Y0 HEIGHT X0: the first column right of X0
# that is one grey other than the background from Y0 to Y0+HEIGHT: the
# border between two panels side by side.
first_vertical_rule() {
  grey_profile "$1" "100000x${3}+0+${2}" columns |
    awk -v from="$4" 'NR == 1 { bg = $1; next } !found && $1 > from && $2 == $3 && $2 != bg { found = $1 }
                      END { if (found) print found }'
}

# Closes the window as a window manager would and returns the exit status.
close_and_wait() {
  local window=$1 closer=$2
  # Without a close request the program never ends: fail instead of waiting.
  if ! "$closer" "$window"; then
    echo "FAIL: $closer could not ask window $window to close" >&2
    return 1
  fi
  local status=0
  wait "$APP_PID" || status=$?
  APP_PID=""
  return "$status"
}

# --- reading the screen -------------------------------------------------------

# OCR of the window WINDOW: one line per word, "x y width height word", in
# the window's pixels.
window_words() {
  import -window "$1" "$SMOKE_TMP/ocr.png"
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

# wait_for_text WINDOW TEXT [absent]: waits until a word containing TEXT is
# in the window (or, with "absent", until none is) and prints the first
# match.
wait_for_text() {
  local window=$1 text=$2 mode=${3:-present} words match
  local give_up=$((SECONDS + WAIT_BOUND))
  while ((SECONDS < give_up)); do
    kill -0 "$APP_PID" 2>/dev/null || die "program ended early: $(cat "$SMOKE_TMP/app.log")"
    words=$(window_words "$window")
    match=$(grep -F -- "$text" <<<"$words" | head -n1 || true)
    if [[ "$mode" == present && -n "$match" ]]; then echo "$match"; return 0; fi
    if [[ "$mode" == absent && -z "$match" ]]; then return 0; fi
  done
  [[ -n "${SMOKE_KEEP:-}" ]] && cp "$SMOKE_TMP/ocr.png" "$SMOKE_KEEP"
  die "waited in vain for '$text' to be $mode in the window; it shows: $(awk '{ printf "%s ", $5 }' <<<"$words")"
}

# quick_click_on WINDOW TEXT: moves to the middle of the word (the leftmost
# where it stands more than once) and presses and releases at once, as a
# touchpad tap does; the mouse then stays there.
quick_click_on() {
  local window=$1 x y w h _
  wait_for_text "$window" "$2" >/dev/null
  read -r x y w h _ <<<"$(grep -F -- "$2" <<<"$(window_words "$window")" | sort -n -k1,1 | head -n1)"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) mousedown 1 mouseup 1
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
wait_for_file() { wait_for "$1 to appear" test -e "$1"; }

# wait_for_words WINDOW WORD...: waits until every WORD stands in the window
# as a whole word ("Fertig" and not "Fertige"). One reading of the window
# per round, however many words; the last reading stays in SEEN_WORDS.
SEEN_WORDS=""
wait_for_words() {
  local window=$1 word missing
  shift
  local give_up=$((SECONDS + WAIT_BOUND))
  while ((SECONDS < give_up)); do
    kill -0 "$APP_PID" 2>/dev/null || die "program ended early: $(cat "$SMOKE_TMP/app.log")"
    SEEN_WORDS=$(window_words "$window")
    missing=()
    for word in "$@"; do
      awk -v w="$word" '$5 == w { found = 1 } END { exit !found }' <<<"$SEEN_WORDS" || missing+=("$word")
    done
    ((${#missing[@]} == 0)) && return 0
  done
  die "waited in vain for '${missing[*]}' in the window; it shows: $(awk '{ printf "%s ", $5 }' <<<"$SEEN_WORDS")"
}

# click_word WINDOW WORD top|left|right: a quick click on the whole word
# WORD; where it stands more than once, on the topmost, leftmost or
# rightmost (a tab label above a hint that names the same word, or a row's
# button right of a header button of the same name).
click_word() {
  local window=$1 word=$2 where=$3 x y w h _ order
  case "$where" in
    top) order=(-k2,2n) ;;
    left) order=(-k1,1n) ;;
    right) order=(-k1,1nr) ;;
    *) die "click_word: where is '$where'" ;;
  esac
  wait_for_words "$window" "$word"
  read -r x y w h _ <<<"$(awk -v w="$word" '$5 == w' <<<"$SEEN_WORDS" | sort "${order[@]}" | head -n1)"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) mousedown 1 mouseup 1
}

# click_in_row WINDOW NAME BUTTON: a quick click on the first whole word
# BUTTON level with or below the word NAME (the button of a list row whose
# name stands at its top left); waits until both are read.
click_in_row() {
  local window=$1 name=$2 button=$3 name_y x y w h _
  local give_up=$((SECONDS + WAIT_BOUND))
  while ((SECONDS < give_up)); do
    wait_for_words "$window" "$name" "$button"
    read -r _ name_y _ <<<"$(awk -v n="$name" '$5 == n' <<<"$SEEN_WORDS" | head -n1)"
    # A button's text sits a few pixels lower than a name in a larger font.
    read -r x y w h _ <<<"$(awk -v b="$button" -v top="$name_y" '$5 == b && $2 + 8 >= top' <<<"$SEEN_WORDS" |
      sort -k2,2n | head -n1)"
    if [[ -n "$x" ]]; then
      xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) mousedown 1 mouseup 1
      return 0
    fi
  done
  die "no '$button' in the row of '$name'; the window shows: $(awk '{ printf "%s ", $5 }' <<<"$SEEN_WORDS")"
}
