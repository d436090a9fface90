#!/usr/bin/env bash
# Analysis sessions driven by xboard itself, headless under Xvfb: xboard steps
# through a short game in its analyze-file mode (each move reaches the engine
# inside a running analysis), then analyses a loaded position with periodic
# status requests. Each session ends the way a user closing xboard ends it
# (exit, then quit). Fails when the engine sends an error line that xboard does
# not take as a comment, answers no status request, prints no thinking, plays
# a move, or does not exit with status 0.
#
#   tests/match/xboard_analysis.sh [engine binary]   (default build/ship/skarvel)
# Output folder: build/match-out/analysis/ (xboard debug logs, exit statuses).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export PATH="$PATH:/usr/games"
source "$root/scripts/lib/usage.sh"
arguments 1 "at most an engine is wanted" "$@"
case "${1:-}" in -*) refuse "unknown option $1" ;; esac
engine=$(realpath -m "${1:-$root/build/ship/skarvel}")
[ -f "$engine" ] && [ -x "$engine" ] || refuse "no engine at $engine"
for tool in xboard xvfb-run python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "missing $tool: apt-get install -y xboard xvfb xauth" >&2
    exit 2
  fi
done

out="$root/build/match-out/analysis"
rm -rf "$out"
mkdir -p "$out/skarvel"
printf 'hash 16\nbook off\n' >"$out/skarvel/Skarvel.rc"
printf '[Event "analysis"]\n[Result "*"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O *\n' \
  >"$out/game.pgn"
echo "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3" >"$out/position.fen"

# The wrapper records the engine's exit status (xboard does not report it).
wrapper="$out/skarvel-wrapper.sh"
printf '#!/bin/sh\nexec python3 "%s" "%s" "%s"\n' "$root/tests/match/engine_wrapper.py" \
  "$out/engine-exits.log" "$engine" >"$wrapper"
chmod +x "$wrapper"

# session NAME SECONDS XBOARD-OPTIONS...: xboard runs for the given time and is
# then closed with SIGTERM, on which it leaves analysis and quits the engine.
failures=0
session() {
  local name=$1 seconds=$2
  shift 2
  local debug="$out/$name.debug"
  : >"$out/engine-exits.log"
  (cd "$out" && HOME="$out" xvfb-run -a -s "-screen 0 1024x768x24" \
    timeout -s TERM "$seconds" xboard -fcp "$wrapper" -fd "$out/skarvel" "$@" \
    -debug -nameOfDebugFile "$debug" -saveSettingsOnExit false -soundProgram "" \
    -popupExitMessage false >"$out/$name.stdout" 2>"$out/$name.stderr") || true
  sleep 1 # the wrapper writes the exit status once the engine has ended
  local problems=()
  local errors
  errors=$(grep -E '<first : [^#].*(rror|llegal)' "$debug" || true)
  [ -z "$errors" ] || problems+=("error lines: $errors")
  grep -q '<first : stat01: ' "$debug" || problems+=("no stat01 answer to a status request")
  grep -qE '<first : +[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ' "$debug" || problems+=("no thinking lines")
  ! grep -q '<first : move ' "$debug" || problems+=("the engine played a move")
  grep -q '>first : exit' "$debug" || problems+=("xboard never left analysis")
  grep -q ' exit 0 ' "$out/engine-exits.log" || problems+=("engine exit: $(cat "$out/engine-exits.log")")
  local moves
  moves=$(grep -c '>first : usermove' "$debug" || true)
  if [ ${#problems[@]} -eq 0 ]; then
    echo "analysis $name: normal ($moves moves sent)"
  else
    echo "analysis $name: FAILED"
    printf '  %s\n' "${problems[@]}"
    failures=$((failures + 1))
  fi
}

session game 14 -initialMode AnalyzeFile -lgf "$out/game.pgn" -timeDelay 1
session position 8 -initialMode Analysis -lpf "$out/position.fen"
exit $((failures > 0))
