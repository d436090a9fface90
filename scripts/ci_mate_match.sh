#!/usr/bin/env bash
# Mating games for continuous integration: both builds, with king and queen
# or king and rook against a lone king in the centre, at 0.3 s a move
# against a best-defending Stockfish, refereed by scripts/mate_match.py.
# Every game must be mate within the fifty-move rule, and every announced
# mate must come true in time. Installs what it needs.
#
#   scripts/ci_mate_match.sh [jobs]     (games at once, default 4)
# The game records go to build/match-out/mates.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
if [ $# -gt 1 ] || ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/ci_mate_match.sh [jobs]   (a positive number of games at once)" >&2
  exit 2
fi

bash scripts/install_deps.sh stockfish
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target skarvel skarvel32 >/dev/null

mkdir -p build/match-out
python3 scripts/mate_match.py --engine build/release/skarvel --engine build/release/skarvel32 \
  --movetime 0.3 --jobs "$jobs" --log build/match-out/mates.txt
