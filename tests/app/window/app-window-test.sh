#!/usr/bin/env bash
# Real-window test of the application: starts octopad in an SDL window (X11 driver) on a
# virtual X display with a fresh data folder, clicks the first thumbnail of the game list with
# xdotool, waits, takes a screenshot of the display with ImageMagick and checks that the play
# screen shows a game picture (many colours, not black) where the layout put it; then presses
# START on the keyboard (the picture changes) and saves into the first slot with F3 and a click
# (slot0.save and its picture appear in the data folder).
# Usage: app-window-test.sh OCTOPAD OUTPUT_FOLDER [with-games|no-games]. Exit 77 (skipped) when
# the tools are missing (scripts/install-deps installs xvfb, xauth, xdotool, imagemagick) or the
# build was configured without games; a build with games whose games are missing fails.
set -u
app="$1"
out="$2"
games="${3:-with-games}"
if [ -z "${OCTOPAD_IN_XVFB:-}" ]; then
  for tool in xvfb-run Xvfb xauth xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: '$tool' is not installed; run scripts/install-deps (packages xvfb xauth xdotool imagemagick)"
      exit 77
    fi
  done
  if ! ls "$(dirname "$app")"/resources/*_thumb.png >/dev/null 2>&1; then
    if [ "$games" = "no-games" ]; then
      echo "SKIPPED: configured without the built-in games"
      exit 77
    fi
    echo "FAILED: the build's games are missing: no thumbnail in $(dirname "$app")/resources"
    exit 1
  fi
  rm -rf "$out"
  mkdir -p "$out"
  OCTOPAD_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x1100x24" bash "$0" "$app" "$out" "$games"
fi

log="$out/data/octopad.log"
fail() { echo "FAILED: $*"; echo "--- log:"; cat "$log" 2>/dev/null; echo "--- output:"; cat "$out/app.out" 2>/dev/null; exit 1; }

SDL_VIDEODRIVER=x11 "$app" --data "$out/data" --size 540x960 >"$out/app.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Octopad" | head -n 1)
[ -n "$wid" ] || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$wid")" # sets X, Y, WIDTH, HEIGHT
echo "window $wid at $X,$Y size ${WIDTH}x$HEIGHT"

# The list logs where its first picture is (window pixels).
for _ in $(seq 1 100); do grep -q "APP: grid ListGameScene" "$log" 2>/dev/null && break; sleep 0.1; done
line=$(grep "APP: grid ListGameScene" "$log" | tail -n 1)
[ -n "$line" ] || fail "the game list was not laid out"
read -r px py pw ph <<<"$(echo "$line" | sed -E 's/.*first picture at ([0-9]+),([0-9]+) ([0-9]+)x([0-9]+).*/\1 \2 \3 \4/')"
sleep 0.5
import -window root "$out/list.png" || fail "import could not take a screenshot"

xdotool mousemove $((X + px + pw / 2)) $((Y + py + ph / 2))
sleep 0.2
xdotool click 1
for _ in $(seq 1 100); do grep -q "APP: play layout" "$log" 2>/dev/null && break; sleep 0.1; done
line=$(grep "APP: play layout" "$log" | tail -n 1)
[ -n "$line" ] || fail "the play screen did not open"
read -r gx gy gw gh <<<"$(echo "$line" | sed -E 's/.*picture at ([0-9]+),([0-9]+) ([0-9]+)x([0-9]+).*/\1 \2 \3 \4/')"
sleep 3 # the game runs for a while

import -window root "$out/play.png" || fail "import could not take a screenshot"
convert "$out/play.png" -crop "${gw}x${gh}+$((X + gx))+$((Y + gy))" +repage "$out/picture.png"
colours=$(convert "$out/picture.png" -format '%k' info:)
mean=$(convert "$out/picture.png" -colorspace gray -format '%[fx:int(1000*mean)]' info:)
echo "game picture ${gw}x${gh}: $colours colours, mean brightness $mean/1000"
[ "$colours" -ge 3 ] || fail "the picture has only $colours colours: no game is shown"
[ "$mean" -ge 5 ] || fail "the picture is black"

# The keyboard plays: Enter (START) leaves the title, so much of the picture changes. No window
# manager runs on the display: the window is given the keyboard focus here, and the keys go
# through XTEST.
xdotool windowfocus "$wid" 2>/dev/null
sleep 0.3
xdotool keydown Return # held for a few frames, as a finger does (the game reads it once a frame)
sleep 0.15
xdotool keyup Return
sleep 1.5
import -window root "$out/play2.png" || fail "import could not take a screenshot"
convert "$out/play2.png" -crop "${gw}x${gh}+$((X + gx))+$((Y + gy))" +repage "$out/picture2.png"
changed=$(compare -metric AE "$out/picture.png" "$out/picture2.png" null: 2>&1 | sed -E 's/[^0-9].*//')
echo "after START: $changed of $((gw * gh)) picture pixels changed"
[ "${changed:-0}" -ge $((gw * gh / 20)) ] || fail "START on the keyboard changed little: the keyboard does not reach the game"

# Save into the first slot: F3 opens the slots, a click on the first (free) slot saves at once.
grids=$(grep -c "APP: grid SaveLoadScene" "$log")
xdotool keydown F3
sleep 0.1
xdotool keyup F3
for _ in $(seq 1 50); do [ "$(grep -c "APP: grid SaveLoadScene" "$log")" -gt "$grids" ] && break; sleep 0.1; done
line=$(grep "APP: grid SaveLoadScene" "$log" | tail -n 1)
[ "$(grep -c "APP: grid SaveLoadScene" "$log")" -gt "$grids" ] || fail "F3 did not open the save slots"
read -r sx sy sw sh <<<"$(echo "$line" | sed -E 's/.*first picture at ([0-9]+),([0-9]+) ([0-9]+)x([0-9]+).*/\1 \2 \3 \4/')"
import -window root "$out/slots.png" || fail "import could not take a screenshot"
xdotool mousemove $((X + sx + sw / 2)) $((Y + sy + sh / 2))
sleep 0.2
xdotool click 1
for _ in $(seq 1 50); do [ -s "$out/data/slot0.save.png" ] && break; sleep 0.1; done
[ -s "$out/data/slot0.save" ] || fail "the save wrote no slot0.save"
[ -s "$out/data/slot0.save.png" ] || fail "the save wrote no slot0.save.png"
slotColours=$(convert "$out/data/slot0.save.png" -format '%k' info:)
echo "slot 0 saved: $(stat -c %s "$out/data/slot0.save") bytes, its picture has $slotColours colours"
[ "$slotColours" -ge 3 ] || fail "the slot picture shows no game"

kill $pid 2>/dev/null
wait $pid 2>/dev/null
trap - EXIT
echo "PASSED: opened a game from the list in a real X11 window, played it from the keyboard and saved into a slot; screenshots in $out"
