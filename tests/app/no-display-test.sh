#!/usr/bin/env bash
# octopad without a display: it says that no display was found and exits with status 2 (SDL
# would fall back to its offscreen driver and run an invisible window); a user who asks for the
# offscreen driver with SDL_VIDEODRIVER gets it.
# no-display-test.sh OCTOPAD WORK_DIR. Exit 77 (skipped) when this machine has a display SDL can
# use without X or Wayland (e.g. a console with KMS).
set -uo pipefail
octopad=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAILED: $*"; echo "--- output:"; cat "$work/out.txt" 2>/dev/null; echo "--- log:"; cat "$work"/*/octopad.log 2>/dev/null; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$octopad" --data "$work/none" >"$work/out.txt" 2>&1
status=$?
driver=$(sed -n 's/^ENGINE: SDL .*, video driver \(.*\)$/\1/p' "$work/none/octopad.log" 2>/dev/null | head -n 1)
if [ "$status" -ne 2 ] && [ -n "$driver" ] && [ "$driver" != offscreen ] && [ "$driver" != dummy ]; then
  echo "SKIPPED: SDL found a display without X or Wayland (video driver $driver)"
  exit 77
fi
[ "$status" -ne 124 ] || fail "octopad ran on with no display (video driver ${driver:-unknown})"
[ "$status" -eq 2 ] || fail "exit status $status, not 2"
grep -q "^octopad: no display was found" "$work/out.txt" || fail "no line saying that no display was found"

# Asked for: the offscreen driver runs the app (stopped once the game list is shown).
for asked in offscreen dummy; do
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$asked "$octopad" --data "$work/$asked" >"$work/out.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    grep -q "scene \"ListGameScene\" loaded" "$work/$asked/octopad.log" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  shown=$(grep -c "scene \"ListGameScene\" loaded" "$work/$asked/octopad.log" 2>/dev/null)
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  [ "${shown:-0}" -ge 1 ] || fail "SDL_VIDEODRIVER=$asked did not run the app"
done
echo "no-display ok"
