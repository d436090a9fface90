#!/usr/bin/env bash
# Short matches through xboard for continuous integration: both builds of the
# engine, two reliable opponents, every time-control style (increment, moves
# per session, sudden death, pondering, a fixed time per move), then analysis
# sessions driven by xboard. Installs what it needs; fails when any game ends
# abnormally (forfeit, loss on time, false claim, engine crash, an error line
# from the engine) or an analysis session goes wrong.
#
#   .ci/xboard_matches.sh [games-per-match]     (default 2)
# Output folders: build/match-out/ci/<name>/ (PGN, xboard debug log, exit statuses).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/usage.sh
arguments 1 "at most a number of games is wanted" "$@"
games=${1:-2}
whole_number games "$games"

packages=(xboard xvfb xauth phalanx sjeng fairymax)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

bash scripts/install_deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
source scripts/lib/shipped_build.sh
shipped_build skarvel skarvel32

# name | binary | opponent | time-control options | games (default: all the same)
# At one second a move the opponent is Fairy-Max: Phalanx spends the whole
# second and xboard calls its flag.
matches=(
  "64-phalanx-increment|skarvel|phalanx|--tc 0:20 --inc 1"
  "64-sjeng-session|skarvel|sjeng|--tc 0:15 --mps 20"
  "32-phalanx-suddendeath|skarvel32|phalanx|--tc 0:40 --inc 0"
  "32-sjeng-ponder|skarvel32|sjeng|--tc 0:20 --inc 1 --ponder"
  "64-fairymax-st|skarvel|fairymax|--st 1|1"
)
# Games that are decided or drawn out end early, so the run stays short: a
# game still going after 100 moves is a draw, and one where both engines see a
# side ten pawns down is over.
adjudication="--max-moves 100 --adjudicate 1000"

# Each match keeps two engines busy (all the time when they ponder): run as
# many at once as the cores allow, so no engine is short of processor time.
parallel=$((jobs / 3))
if [ $parallel -lt 1 ]; then parallel=1; fi

out="$root/build/match-out/ci"
rm -rf "$out"
mkdir -p "$out"
pids=()
names=()
for m in "${matches[@]}"; do
  IFS='|' read -r name binary opponent options match_games <<<"$m"
  # shellcheck disable=SC2086
  bash tests/match/match.sh --engine "build/ship/$binary" --opponent "$opponent" \
    --games "${match_games:-$games}" $options $adjudication --no-errors --out "$out/$name" \
    >"$out/$name.txt" 2>&1 &
  pids+=($!)
  names+=("$name")
  sleep 2  # one virtual display at a time comes up
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done

status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; fi
done
for name in "${names[@]}"; do
  echo "== match $name"
  cat "$out/$name.txt"
done
echo "== analysis through xboard"
if ! bash tests/match/xboard_analysis.sh build/ship/skarvel; then status=1; fi
if [ $status -ne 0 ]; then
  echo "CI match: abnormal endings (see above and $out)"
else
  echo "CI match: every game and analysis session ended normally"
fi
exit $status
