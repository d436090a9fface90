#!/usr/bin/env bash
# Plays Skarvel against another xboard engine through xboard itself, headless
# under Xvfb, and reports wins, draws, losses and every abnormal ending.
#
#   tests/match/match.sh [options]
#     --engine PATH     Skarvel binary (default build/ship/skarvel)
#     --opponent NAME   phalanx, sjeng, fairymax, gnuchess, or any engine
#                       command line (default phalanx)
#     --games N         games, colours alternating (default 2)
#     --tc MIN[:SEC]    base time of each player (default 1)
#     --inc SEC         increment per move; 0 means sudden death (default 1)
#     --mps MOVES       moves per session instead of an increment (40/5: --mps 40 --tc 5)
#     --st SEC          a fixed number of whole seconds for every move instead of a clock
#     --ponder          both engines think on the opponent's time (the engine gets "hard")
#     --no-book         play without Skarvel's opening book
#     --max-moves N     xboard calls a game still going after N moves a draw
#     --adjudicate CP   xboard ends a game when both engines agree for 6 plies
#                       that one side is CP centipawns or more behind
#     --out DIR         output folder (default build/match-out/<opponent>-<time>)
#     --no-errors       count every error line from Skarvel as an abnormal ending
#
# The folder receives games.pgn, xboard-debug.log (all engine traffic),
# xboard.stderr, engine-exits.log (the exit status of every Skarvel run,
# recorded by a wrapper, because xboard does not report an engine crash: the
# game just ends on time) and summary.txt. The exit status is 0 when every game
# ended normally, 1 when any ended abnormally, 2 on a usage or set-up error.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export PATH="$PATH:/usr/games"

engine="$root/build/ship/skarvel"
opponent=phalanx
games=2
tc=1
inc=1
mps=""
st=""
no_errors=0
ponder=0
book=1
max_moves=0
adjudicate=0
out=""

source "$root/scripts/lib/usage.sh"
while [ $# -gt 0 ]; do
  case "$1" in
    --no-errors) no_errors=1; shift; continue ;;
    --ponder) ponder=1; shift; continue ;;
    --no-book) book=0; shift; continue ;;
    -h | --help) show_help ;;
    --engine | --opponent | --games | --tc | --inc | --mps | --st | --max-moves | --adjudicate | --out)
      [ $# -ge 2 ] && [ -n "$2" ] || refuse "$1 needs a value" ;;
    *) refuse "unknown option $1" ;;
  esac
  case "$1" in
    --engine) engine=$2 ;;
    --opponent) opponent=$2 ;;
    --games) whole_number --games "$2"; games=$2 ;;
    --tc) [[ "$2" =~ ^[0-9]{1,4}(:[0-5][0-9])?$ ]] && [ "$2" != 0 ] && [ "$2" != 0:00 ] ||
      refuse "--tc takes minutes or minutes:seconds, not '$2'"
      tc=$2 ;;
    --inc) [[ "$2" =~ ^[0-9]{1,3}(\.[0-9]+)?$ ]] || refuse "--inc takes seconds, not '$2'"; inc=$2 ;;
    --mps) whole_number --mps "$2"; mps=$2 ;;
    --st) whole_number --st "$2"; st=$2 ;;
    --max-moves) whole_number --max-moves "$2" 0; max_moves=$2 ;;
    --adjudicate) whole_number --adjudicate "$2" 0; adjudicate=$2 ;;
    --out) out=$2 ;;
  esac
  shift 2
done

for tool in xboard xvfb-run python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing $tool: apt-get install -y xboard xvfb xauth phalanx sjeng" >&2
    exit 2
  fi
done
engine=$(realpath "$engine")
if [ ! -x "$engine" ]; then echo "no engine binary at $engine" >&2; exit 2; fi

# The opponent's command line; the two problem engines get what keeps them quiet.
extra=()
case "$opponent" in
  phalanx) opponent_cmd="phalanx" ;;
  sjeng) opponent_cmd="sjeng" ;;
  fairymax)
    opponent_cmd="fairymax"
    # Fairy-Max can crash when it is told that its opponent is a computer.
    extra+=(-secondComputerString "")
    ;;
  gnuchess) opponent_cmd="gnuchess --xboard" ;;
  *) opponent_cmd="$opponent" ;;
esac
opponent_word=${opponent_cmd%% *}
if ! command -v "$opponent_word" >/dev/null 2>&1; then
  echo "opponent $opponent_word not installed" >&2
  exit 2
fi

if [ -z "$out" ]; then
  out="$root/build/match-out/$(basename "$opponent_word")-$(date +%Y%m%d-%H%M%S)"
fi
mkdir -p "$out"
out=$(realpath "$out")
rm -f "$out/games.pgn" "$out/xboard-debug.log" "$out/engine-exits.log" "$out/summary.txt"

# Skarvel runs in a folder of its own with its configuration and book; the
# opponent in another, so neither sees the other's files.
engine_dir="$out/skarvel"
opponent_dir="$out/opponent"
mkdir -p "$engine_dir" "$opponent_dir"
if [ $book -eq 1 ] && [ -f "$root/book/skarvel_book.txt" ]; then
  cp "$root/Skarvel.rc" "$engine_dir/Skarvel.rc"
  cp "$root/book/skarvel_book.txt" "$engine_dir/"
else
  grep -v '^book' "$root/Skarvel.rc" >"$engine_dir/Skarvel.rc"
  echo "book off" >>"$engine_dir/Skarvel.rc"
fi

# The wrapper (engine_wrapper.py, beside this script) passes signals on to the engine and
# writes down how it ended: the exit status, or 128 + N for an engine that
# signal N killed.
wrapper="$out/skarvel-wrapper.sh"
printf '#!/bin/sh\nexec python3 "%s" "%s" "%s"\n' "$root/tests/match/engine_wrapper.py" \
  "$out/engine-exits.log" "$engine" >"$wrapper"
chmod +x "$wrapper"

time_args=(-tc "$tc")
if [ -n "$st" ]; then
  # xboard reads its -st as minutes[:seconds].
  time_args=(-st "$((st / 60)):$(printf '%02d' $((st % 60)))")
  control="$st s a move"
elif [ -n "$mps" ]; then
  time_args+=(-mps "$mps")
  control="$mps moves in $tc min"
else
  time_args+=(-inc "$inc")
  if [ "$inc" = "0" ]; then control="$tc min sudden death"; else control="$tc min + $inc s"; fi
fi
if [ $ponder -eq 1 ]; then ponder_arg=-ponder; control="$control, pondering"; else ponder_arg=-xponder; fi

# Seconds one game can take at most, to stop a match that hangs: both clocks
# run down over a long game (the move limit, or 200 moves), plus a second a
# move for the GUI and a minute to spare.
minutes=${tc%%:*}
seconds=${tc#*:}
if [ "$seconds" = "$tc" ]; then seconds=0; fi
base=$((10#$minutes * 60 + 10#$seconds))
inc_whole=${inc%%.*}
long_game=200
if [ "$max_moves" -gt 0 ]; then long_game=$max_moves; fi
if [ -n "$st" ]; then
  side=$((long_game * (st + 1)))
elif [ -n "$mps" ]; then
  side=$((base * ((long_game + mps - 1) / mps)))
else
  side=$((base + long_game * (${inc_whole:-0} + 1)))
fi
per_game=$((2 * side + long_game + 60))
limit=$((games * per_game + 60))

adjudication=()
if [ "$max_moves" -gt 0 ]; then
  adjudication+=(-adjudicateDrawMoves "$max_moves")
  control="$control, draw after $max_moves moves"
fi
# xboard wants the threshold as the losing side's score, so negative.
if [ "$adjudicate" -gt 0 ]; then adjudication+=(-adjudicateLossThreshold "-$adjudicate"); fi

echo "# match: Skarvel ($(basename "$engine")) vs $opponent_cmd, $games games, $control; output in $out"
start=$(date +%s)
set +e
(cd "$out" && HOME="$out" timeout --kill-after=30 "$limit" xvfb-run -a -s "-screen 0 1024x768x24" \
  xboard -fcp "$wrapper" -fd "$engine_dir" -scp "$opponent_cmd" -sd "$opponent_dir" \
  -mg "$games" "${time_args[@]}" "$ponder_arg" "${extra[@]}" "${adjudication[@]}" \
  -sgf "$out/games.pgn" -debug -nameOfDebugFile "$out/xboard-debug.log" \
  -xexit -autoCallFlag true -saveSettingsOnExit false -soundProgram "" \
  -popupExitMessage false -noGUI >"$out/xboard.stdout" 2>"$out/xboard.stderr")
xboard_rc=$?
set -e
elapsed=$(($(date +%s) - start))

strict=()
if [ $no_errors -eq 1 ]; then strict=(--no-errors); fi
set +e
python3 "$root/tests/match/match_summary.py" --pgn "$out/games.pgn" --exits "$out/engine-exits.log" \
  --debug "$out/xboard-debug.log" --stderr "$out/xboard.stderr" --games "$games" \
  --xboard-status "$xboard_rc" --label "vs $opponent_cmd, $control, $(basename "$engine")" \
  --elapsed "$elapsed" "${strict[@]}" | tee "$out/summary.txt"
status=${PIPESTATUS[0]}
set -e
exit "$status"
