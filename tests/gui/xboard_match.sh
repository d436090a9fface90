#!/bin/sh
# One game between two copies of the engine under the xboard GUI (two-machine
# match mode, 30 seconds a side, xboard's SIGINT before every clock update),
# on a virtual display. Prints the game's result and every line from the
# engines that reports an error, besides the two a session always brings
# (the ping feature, which the engine does not check off, and the GUI's
# "computer" command). Not part of CTest: needs the xboard and xvfb packages.
# Usage: tests/gui/xboard_match.sh [engine binary]   (default: build/release/skarvel)
set -eu
engine=$(realpath "${1:-build/release/skarvel}")
xboard=$(command -v xboard || echo /usr/games/xboard)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/white" "$work/black"
for side in white black; do printf 'hash 16\nresign 1000\n' > "$work/$side/Skarvel.rc"; done

timeout 900 xvfb-run -a "$xboard" \
    -fcp "$engine" -fd "$work/white" -scp "$engine" -sd "$work/black" \
    -matchMode true -matchGames 1 -tc 0:30 -inc 0 -mps 40 \
    -debug -nameOfDebugFile "$work/xboard.debug" -saveGameFile "$work/game.pgn" \
    -popupExitMessage false -autoCallFlag true > "$work/xboard.out" 2>&1

echo "Result: $(sed -n 's/^\[Result "\(.*\)"\]/\1/p' "$work/game.pgn")"
echo "Plies: $(grep -c '>second: usermove\|>first : usermove' "$work/xboard.debug")"
for side in white black; do
    tail -n 1 "$work/$side"/Skarvel*.log | grep -q '#closed trantable.' &&
        echo "$side: log closed in order" || echo "$side: log NOT closed"
done
errors=$(grep -E '<(first|second).*(rror|llegal)' "$work/xboard.debug" |
    grep -v -e 'unknown feature ping accepted' -e 'unknown command): computer' || true)
if [ -n "$errors" ]; then
    echo "Engine error lines:"; echo "$errors"; exit 1
fi
echo "No engine error lines."
