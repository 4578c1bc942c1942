#!/usr/bin/env bash
# The soak command end to end: octopad --headless --soak plays a game in real time with sound
# and reports its figures, drawing every frame and (--skip-alternate) every second one; the
# setting is changed while the emulation thread runs, so under ThreadSanitizer (the tsan suite)
# this is where a race between the two shows.
# soak-test.sh OCTOPAD WORK_DIR GAME
set -uo pipefail
octopad=$1 work=$2 game=$3
rm -rf "$work" && mkdir -p "$work"
run() { # seconds, extra options
  local seconds=$1
  shift
  "$octopad" --headless --data "$work/data" --soak "$seconds" "$game" "$@" >"$work/out.txt" 2>&1 || {
    echo "FAILED: octopad --soak $seconds $game $* exited with $?:"; cat "$work/out.txt"; exit 1; }
  for want in "^soak $game: " "^audio: " "^cpu: "; do
    grep -q "$want" "$work/out.txt" || { echo "FAILED: no line '$want':"; cat "$work/out.txt"; exit 1; }
  done
  cat "$work/out.txt"
}
run 2
grep -q "draw every frame" "$work/out.txt" || { echo "FAILED: not every frame drawn"; exit 1; }
run 0.5 --skip-alternate
grep -q "draw every second frame" "$work/out.txt" || { echo "FAILED: --skip-alternate not taken"; exit 1; }
echo "soak ok"
