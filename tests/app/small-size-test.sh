#!/usr/bin/env bash
# A window smaller than octopad's smallest (320 x 320) is refused in one line, status 2.
# small-size-test.sh OCTOPAD WORK_DIR
set -uo pipefail
octopad=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
for size in 319x600 600x319 100x100; do
  "$octopad" --headless --data "$work/data" --size "$size" >"$work/out.txt" 2>&1
  status=$?
  [ "$status" -eq 2 ] || { echo "--size $size: exit status $status, not 2:"; cat "$work/out.txt"; exit 1; }
  grep -q "^octopad: --size .* is too small: the window is at least 320x320$" "$work/out.txt" || {
    echo "--size $size: no message about the smallest window:"; cat "$work/out.txt"; exit 1; }
done
echo "small sizes refused"
