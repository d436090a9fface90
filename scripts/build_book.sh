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
#      every line for 0.4 seconds and writes the line again behind its score
#      (scripts/book_parallel.sh, in N engine processes at once).
# The upgrade takes about half a second per line and process (some 17 minutes
# for 2000 lines in one process). The shipped book came from book/games.pgn.
#
#   scripts/build_book.sh GAMES.pgn [OUTPUT] [-j N] [--depth D] [--lines-only] [--engine PATH]
#
# OUTPUT        the book written (default book/skarvel_book.txt)
# -j N          engine processes scoring the lines (default 1)
# --depth D     searches each line to depth D at most: repeatable scores
# --lines-only  writes the sorted move lines of step 2, without scores
# --engine PATH the engine (default: the shipped build, made when missing;
#               the variable SKARVEL_ENGINE names one too)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/usage.sh"
positional=() jobs=1 depth="" lines_only=0 engine=${SKARVEL_ENGINE:-}
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) show_help ;;
    -j) whole_number -j "${2:-}"; jobs=$2; shift 2 ;;
    --depth) whole_number --depth "${2:-}"; depth=$2; shift 2 ;;
    --lines-only) lines_only=1; shift ;;
    --engine) [ -n "${2:-}" ] || refuse "--engine needs a path"; engine=$2; shift 2 ;;
    -*) refuse "unknown option $1" ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 2 ] || refuse "a games file and at most an output are wanted"
games=$(realpath -m "${positional[0]}")
output=$(realpath -m "${positional[1]:-$root/book/skarvel_book.txt}")
[ -f "$games" ] && [ -r "$games" ] || refuse "cannot read the games file ${positional[0]}"
[ -d "$(dirname "$output")" ] || refuse "no folder for the output ${positional[1]}"

if [ -z "$engine" ]; then
  source "$root/scripts/lib/shipped_build.sh"
  shipped_build skarvel
  engine="$shipped_dir/skarvel"
fi
[ -x "$engine" ] && [ -f "$engine" ] || refuse "no engine at $engine"
engine=$(realpath "$engine")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A short local name: the engine takes file names of at most 63 characters.
cp "$games" games.pgn

echo "Replaying games..."
printf 'book off\nhash 16\n' > Skarvel.rc
# The conversion prints nothing when it ends; a ping behind it is answered
# once the engine reads its next command, after the conversion. Input then
# ends instead of a quit, which lets a tool run still going finish.
coproc ENGINE { exec "$engine" > convert.out 2>&1; }
engine_pid=$ENGINE_PID
printf 'book games.pgn\nping 31415\n' >&"${ENGINE[1]}"
until grep -q 'pong 31415$' convert.out; do
  kill -0 "$engine_pid" 2>/dev/null || break
  sleep 0.1
done
exec {ENGINE[1]}>&-
wait "$engine_pid" || { echo "the engine failed while replaying the games (exit $?)" >&2; exit 1; }
grep -q 'pong 31415$' convert.out || { echo "the engine ended before it had replayed the games" >&2; exit 1; }
plies30=$(grep -c . games.pgn.txt || true)
LC_ALL=C sort -u games.pgn.txt | awk 'length($0) == 120' > lines.txt
kept=$(grep -c . lines.txt || true)
echo "  $plies30 games gave 30-ply lines; $kept distinct lines kept"
[ "$kept" -gt 0 ] || { echo "no book lines" >&2; exit 1; }
if [ $lines_only -eq 1 ]; then
  cp lines.txt "$output"
  echo "Wrote $kept move lines to $output"
  exit 0
fi

echo "Scoring $kept lines..."
printf 'hash 64\n' > Skarvel.rc
bash "$root/scripts/book_parallel.sh" lines.txt -j "$jobs" ${depth:+--depth "$depth"} --engine "$engine" ||
  { echo "the upgrade failed" >&2; exit 1; }
upgraded=$(grep -c . lines.txt.upg.txt || true)
if [ "$upgraded" -ne "$kept" ] || [ -n "$(awk 'length($0) != 127' lines.txt.upg.txt)" ]; then
  echo "upgrade incomplete: $upgraded of $kept lines" >&2
  exit 1
fi
cp lines.txt.upg.txt "$output"
echo "Wrote $upgraded book lines to $output"
