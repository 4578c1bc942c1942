#!/usr/bin/env bash
# The installed application: `cmake --install` into a fresh prefix puts octopad and nesrun in
# bin/ and the built games with their thumbnails in share/octopad/resources; the installed
# octopad, with no resources beside it, finds them there and plays a game headless.
# install-test.sh BUILD_DIR WORK_DIR GAME
set -uo pipefail
build=$1 work=$2 game=$3
fail() { echo "FAILED: $*"; [ -f "$work/out.txt" ] && { echo "--- output:"; cat "$work/out.txt"; }; exit 1; }
rm -rf "$work" && mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 || { cat "$work/install.txt"; fail "cmake --install failed"; }
for tool in octopad nesrun; do
  [ -x "$prefix/bin/$tool" ] || fail "no executable bin/$tool in the prefix"
done
resources="$prefix/share/octopad/resources"
[ -f "$resources/$game.nes" ] || fail "no $game.nes in share/octopad/resources"
[ -f "$resources/${game}_thumb.png" ] || fail "no ${game}_thumb.png in share/octopad/resources"
[ ! -e "$prefix/bin/resources" ] || fail "the install put resources beside the executable"
"$prefix/bin/nesrun" --help >/dev/null 2>&1 || fail "the installed nesrun does not run"
"$prefix/bin/octopad" --headless --data "$work/data" --soak 0.3 "$game" >"$work/out.txt" 2>&1 ||
  fail "the installed octopad could not play $game"
grep -q "^soak $game: " "$work/out.txt" || fail "no soak line"
grep -q "^ENGINE: data folder .*, resources $resources," "$work/data/octopad.log" ||
  { cat "$work/data/octopad.log"; fail "the installed octopad did not use $resources"; }
echo "install ok: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
