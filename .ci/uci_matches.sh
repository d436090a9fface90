#!/usr/bin/env bash
# UCI matches for continuous integration: skarvel against skarvel32 under a
# clock of five seconds and a tenth per move, once without and once with
# pondering, refereed by tests/match/uci_match.py (every move checked legal, the
# clocks kept, the engines' output held to the protocol). Installs what it
# needs; fails when any game ends abnormally.
#
#   .ci/uci_matches.sh [games]     (default 4; half as many with pondering)
# The moves of each match go to build/match-out/uci/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
arguments 1 "at most a number of games is wanted" "$@"
games=${1:-4}
whole_number games "$games"

bash scripts/install_deps.sh stockfish
source scripts/lib/shipped_build.sh
shipped_build skarvel skarvel32

out=build/match-out/uci
mkdir -p "$out"
engines=(--engine1 build/ship/skarvel --engine2 build/ship/skarvel32)
python3 tests/match/uci_match.py "${engines[@]}" --games "$games" --time 5 --inc 0.1 \
  --log "$out/match.txt"
python3 tests/match/uci_match.py "${engines[@]}" --games $(((games + 1) / 2)) --time 5 --inc 0.1 \
  --ponder --log "$out/ponder.txt"
