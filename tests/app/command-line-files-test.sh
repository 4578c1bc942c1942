#!/usr/bin/env bash
# Files named on the command line go into the library the way a drop does: a refused one is told
# on the standard error (and the rest still added, the game list opening); a single game starts
# at once; "--" ends the options; an unknown option is still refused.
# command-line-files-test.sh OCTOPAD WORK_DIR DEMO. Exit 77 (skipped) when the demo is missing.
set -uo pipefail
octopad=$1 work=$2 demo=$3
[ -f "$demo" ] || { echo "SKIPPED: the public demo $demo is not there"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAILED: $*"; for f in "$work"/*.txt "$work"/*/octopad.log; do echo "--- $f"; cat "$f"; done; exit 1; }
# run NAME ARGS...: octopad headless on the data folder NAME for a few seconds (it runs until stopped).
run() {
  local name=$1; shift
  timeout 4 "$octopad" --headless --data "$work/$name" "$@" >"$work/$name.out.txt" 2>"$work/$name.err.txt"
  local status=$?
  [ $status -eq 124 ] || [ $status -eq 0 ] || fail "octopad $* exited with $status"
}
printf 'NES\032 and nothing else' >"$work/broken.nes"

run two "$demo" "$work/broken.nes"
grep -q "^octopad: broken.nes: " "$work/two.err.txt" || fail "the refused file is not told on the standard error"
ls "$work/two/games/"*.nes >/dev/null 2>&1 || fail "the demo was not added"
grep -q 'scene "ListGameScene" loaded' "$work/two/octopad.log" || fail "two files: the game list should open"
grep -q 'scene "GameScene" loaded' "$work/two/octopad.log" && fail "two files: no game should start by itself"

run one -- "$demo"
grep -q 'scene "GameScene" loaded' "$work/one/octopad.log" || fail "a single game should start at once"

"$octopad" --headless --data "$work/bad" --no-such-option >"$work/bad.out.txt" 2>&1
[ $? -eq 2 ] || fail "an unknown option should exit with status 2"
grep -q "unknown option --no-such-option" "$work/bad.out.txt" || fail "the unknown option is not named"
echo "command line files ok"
