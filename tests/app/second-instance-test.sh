#!/usr/bin/env bash
# A second octopad on a data folder that a running one holds says so and exits (status 1)
# without touching the folder's files; with the holder gone it starts.
# second-instance-test.sh OCTOPAD WORK_DIR GAME
set -uo pipefail
octopad=$1 work=$2 game=$3
rm -rf "$work" && mkdir -p "$work/data"
exec 9>"$work/data/octopad.lock"
flock -n 9 || { echo "cannot take the lock for the test"; exit 1; }
"$octopad" --headless --data "$work/data" --soak 0.2 "$game" >"$work/out.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, not 1:"; cat "$work/out.txt"; exit 1; }
grep -q "^octopad: another Octopad is already running with the data folder $work/data" "$work/out.txt" || {
  echo "no message about the running instance:"; cat "$work/out.txt"; exit 1; }
[ ! -e "$work/data/octopad.log" ] || { echo "the refused instance wrote the log"; exit 1; }
exec 9>&-
"$octopad" --headless --data "$work/data" --soak 0.2 "$game" >"$work/out.txt" 2>&1 || {
  echo "octopad failed once the folder was free:"; cat "$work/out.txt"; exit 1; }
echo "second instance ok"
