#!/usr/bin/env bash
# Real-window drop test: the application in an SDL window (X11 driver) on a virtual X display
# takes a file drop that went through SDL's event queue (drop-window-test pushes it there) into
# its library: the game list shows the dropped demo's tile and games/ holds its copy.
# Usage: drop-window-test.sh PROGRAM OUTPUT_FOLDER DEMO. Exit 77 (skipped) when the X tools are
# missing (scripts/install-deps installs xvfb, xauth) or the demo is not there.
set -u
program="$1"
out="$2"
demo="$3"
if [ -z "${OCTOPAD_IN_XVFB:-}" ]; then
  for tool in xvfb-run Xvfb xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: '$tool' is not installed; run scripts/install-deps (packages xvfb xauth)"
      exit 77
    fi
  done
  if [ ! -f "$demo" ]; then
    echo "SKIPPED: the public demo $demo is not there"
    exit 77
  fi
  rm -rf "$out"
  mkdir -p "$out"
  OCTOPAD_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x1100x24" bash "$0" "$program" "$out" "$demo"
fi

fail() { echo "FAILED: $*"; echo "--- output:"; cat "$out/test.out" 2>/dev/null; echo "--- log:"; cat "$out/data/octopad.log" 2>/dev/null; exit 1; }

SDL_VIDEODRIVER=x11 timeout 60 "$program" "$out" "$demo" >"$out/test.out" 2>&1
status=$?
[ $status -eq 0 ] || fail "the program exited with $status"
game=$(sed -n 's/^added //p' "$out/test.out")
[ -n "$game" ] || fail "no game was added"
[ -f "$out/data/games/$game.nes" ] || fail "games/ holds no copy of $game"
echo "PASSED: a drop through SDL's queue in a real X11 window added $game; screenshot in $out/drop-shot.png"
