#!/usr/bin/env bash
# Mating games for continuous integration: both builds, with king and queen
# or king and rook against a lone king in the centre, at 0.3 s a move
# against a best-defending Stockfish, refereed by tests/match/mate_match.py.
# Every game must be mate within the fifty-move rule, and every announced
# mate must come true in time. Installs what it needs.
#
#   .ci/mate_matches.sh [jobs]     (games at once, default 4)
# The game records go to build/match-out/mates.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
arguments 1 "at most a number of games at once is wanted" "$@"
jobs=${1:-4}
whole_number jobs "$jobs"

bash scripts/install_deps.sh stockfish
source scripts/lib/shipped_build.sh
shipped_build skarvel skarvel32

mkdir -p build/match-out
python3 tests/match/mate_match.py --engine build/ship/skarvel --engine build/ship/skarvel32 \
  --movetime 0.3 --jobs "$jobs" --log build/match-out/mates.txt
