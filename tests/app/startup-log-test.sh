#!/usr/bin/env bash
# The log file is open before the engine starts: a short headless run of octopad leaves the
# engine's start-up line (the SDL version), the core's and the app's lines in <data>/octopad.log.
# startup-log-test.sh OCTOPAD WORK_DIR GAME
set -uo pipefail
octopad=$1 work=$2 game=$3
rm -rf "$work" && mkdir -p "$work"
"$octopad" --headless --data "$work/data" --soak 0.2 "$game" >"$work/out.txt" 2>&1 || {
  echo "octopad failed:"; cat "$work/out.txt"; exit 1; }
log="$work/data/octopad.log"
for want in "ENGINE: SDL " "ENGINE: data folder " "APP: "; do
  grep -q "^$want" "$log" || { echo "no line starting '$want' in $log:"; cat "$log"; exit 1; }
done
[ "$(grep -c '^ENGINE: SDL ' "$log")" -eq 1 ] || { echo "the start-up line is written more than once:"; cat "$log"; exit 1; }
echo "startup log ok"
