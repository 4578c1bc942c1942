#!/usr/bin/env bash
# Real-window test: runs the demo scene in an SDL window (X11 driver) on a virtual X display,
# clicks its button with xdotool and checks, on a screenshot of the display taken with
# ImageMagick, that the background turned from dark blue to green.
# Usage: real-window-test.sh DEMO_EXECUTABLE OUTPUT_FOLDER. Exit 77 (skipped) when the tools
# are missing; scripts/install-deps installs them (xvfb, xauth, xdotool, imagemagick).
set -u
demo="$1"
out="$2"
if [ -z "${OCTOPAD_IN_XVFB:-}" ]; then
  for tool in xvfb-run Xvfb xauth xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: '$tool' is not installed; run scripts/install-deps (packages xvfb xauth xdotool imagemagick)"
      exit 77
    fi
  done
  rm -rf "$out"
  mkdir -p "$out"
  OCTOPAD_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$demo" "$out"
fi

fail() { echo "FAILED: $*"; echo "--- demo output:"; cat "$out/demo.log" 2>/dev/null; exit 1; }
pixel() { # pixel FILE X Y -> "R,G,B"
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

SDL_VIDEODRIVER=x11 "$demo" "$out" >"$out/demo.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

wid=$(timeout 15 xdotool search --sync --onlyvisible --name "Octopad window test" | head -n 1)
[ -n "$wid" ] || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$wid")" # sets X, Y, WIDTH, HEIGHT
echo "window $wid at $X,$Y size ${WIDTH}x$HEIGHT"
sleep 1 # a few frames drawn

import -window root "$out/before.png" || fail "import could not take a screenshot"
before=$(pixel "$out/before.png" $((X + 10)) $((Y + 10)))
[ "$before" = "32,32,64" ] || fail "before the click the background should be 32,32,64, got $before"
button=$(pixel "$out/before.png" $((X + 100)) $((Y + 90)))
[ "$button" = "224,64,64" ] || fail "the button should be 224,64,64, got $button"

xdotool mousemove $((X + 160)) $((Y + 120))
sleep 0.2
xdotool click 1
for _ in $(seq 1 50); do grep -q clicked "$out/demo.log" && break; sleep 0.1; done
grep -q clicked "$out/demo.log" || fail "the demo did not see the click"

import -window root "$out/after.png" || fail "import could not take a screenshot"
after=$(pixel "$out/after.png" $((X + 10)) $((Y + 10)))
[ "$after" = "48,192,96" ] || fail "after the click the background should be 48,192,96, got $after"

wait $pid
status=$?
trap - EXIT
[ $status -eq 0 ] || fail "the demo exited with $status"
echo "PASSED: clicked the button in a real X11 window; screenshots in $out"
