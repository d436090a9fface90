#!/usr/bin/env bash
# Rebuilds the shipped opening book from a file of games with the engine's own
# tools:
#   1. the engine's "book" command replays every game and writes one line of
#      its first 30 half-moves in coordinate notation (GAMES.txt);
#   2. the lines are sorted, so that lines with the same moves stand together
#      as the book probe needs, and duplicates are dropped; lines of another
#      length (a promotion within the 30 plies writes 5 characters) are dropped
#      too, because the book is read as records of equal length;
#   3. the engine's "upgrade" command searches the position at the end of
#      every line for 0.4 seconds and writes the line again behind its score.
# The upgrade takes about half a second per line (some 17 minutes for 2000).
#
# Usage: scripts/build_book.sh GAMES.pgn [OUTPUT]   (default book/skarvel_book.txt)
# The release build is made first; SKARVEL_ENGINE names another engine binary.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 GAMES.pgn [OUTPUT]" >&2
  exit 2
fi
games=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${2:-$root/book/skarvel_book.txt}")
[ -r "$games" ] || { echo "cannot read $games" >&2; exit 1; }

engine=${SKARVEL_ENGINE:-}
if [ -z "$engine" ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "$jobs" --target skarvel >/dev/null)
  engine="$root/build/release/skarvel"
fi
engine=$(realpath "$engine")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A short local name: the engine takes file names of at most 63 characters.
cp "$games" games.pgn

echo "Replaying games..."
printf 'book off\nhash 16\n' > Skarvel.rc
printf 'book games.pgn\nquit\n' | "$engine" > convert.out
plies30=$(grep -c . games.pgn.txt || true)
LC_ALL=C sort -u games.pgn.txt | awk 'length($0) == 120' > lines.txt
kept=$(grep -c . lines.txt || true)
echo "  $plies30 games gave 30-ply lines; $kept distinct lines kept"
[ "$kept" -gt 0 ] || { echo "no book lines" >&2; exit 1; }

echo "Scoring $kept lines..."
printf 'book lines.txt\nhash 64\n' > Skarvel.rc
: > upgrade.out
# Input stays open until the upgrade has finished: a quit read during its
# searches would end it early.
{
  echo upgrade
  until grep -q '^finished book upgrade\.' upgrade.out; do sleep 1; done
  echo quit
} | "$engine" > upgrade.out

upgraded=$(grep -c . lines.txt.upg.txt || true)
if [ "$upgraded" -ne "$kept" ] || [ -n "$(awk 'length($0) != 127' lines.txt.upg.txt)" ]; then
  echo "upgrade incomplete: $upgraded of $kept lines" >&2
  exit 1
fi
mkdir -p "$(dirname "$output")"
cp lines.txt.upg.txt "$output"
echo "Wrote $upgraded book lines to $output"
