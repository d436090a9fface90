#!/usr/bin/env bash
# The user's commands that need the shipped build in build/ship or a GUI, run
# as the README gives them: scripts/run.sh with a move typed at it (a changed
# run/Skarvel.rc is kept from one start to the next), scripts/xboard.sh
# opening an analysis of a position file named relative to the current folder
# (under Xvfb), and the README's examples of epd_parallel.sh on the shipped
# suite and book_parallel.sh on the shipped book. The other scripts are run by
# the test suite (tests/scripts) and the other CI steps.
#
#   .ci/scripts.sh
# Output folder: build/ci-scripts/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/usage.sh
arguments 0 "no arguments are wanted" "$@"

out=$root/build/ci-scripts
rm -rf "$out"
mkdir -p "$out"
fail() { echo "CI scripts: $*" >&2; exit 1; }

# Waits up to SECONDS for a line matching PATTERN in FILE.
await() {
  local file=$1 pattern=$2 seconds=$3
  for ((i = 0; i < seconds * 10; i++)); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

echo "== scripts/run.sh"
# The user's own run/ is put back afterwards.
if [ -d run ]; then mv run "$out/run.saved"; fi
trap 'rm -rf run; if [ -d "$out/run.saved" ]; then mv "$out/run.saved" run; fi' EXIT
{
  printf 'new\nsd 4\nusermove e2e4\n'
  await "$out/run.out" '^move ' 60 || true
  printf 'd\nquit\n'
} | bash scripts/run.sh > "$out/run.out"
grep -q '^move ' "$out/run.out" || fail "run.sh: the engine did not answer e2e4"
grep -q '^FEN: ' "$out/run.out" ||
  fail "run.sh: d showed no board"
cmp -s Skarvel.rc run/Skarvel.rc || fail "run.sh: run/ did not get the shipped Skarvel.rc"
ls run/Skarvel*.log >/dev/null || fail "run.sh: no log in run/"
printf 'book skarvel_book.txt\nhash 16\n' > run/Skarvel.rc
echo quit | bash scripts/run.sh > "$out/run2.out"
grep -qx 'hash 16' run/Skarvel.rc || fail "run.sh: the changed run/Skarvel.rc was replaced"
bash scripts/run.sh --bogus 2>/dev/null && fail "run.sh took --bogus"
echo "run.sh: normal"

echo "== scripts/xboard.sh"
bash scripts/install_deps.sh xboard xvfb xauth >/dev/null
mkdir -p "$out/xboard"
fen="r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
echo "$fen" > "$out/xboard/position.fen"
(cd "$out/xboard" && HOME="$out/xboard" timeout 20 xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$root/scripts/xboard.sh" -initialMode Analysis -lpf position.fen \
  -debug -nameOfDebugFile xboard.debug -popupExitMessage false > xboard.out 2>&1) || true
grep -q ">first : setboard ${fen% 2 3}" "$out/xboard/xboard.debug" ||
  fail "xboard.sh: the engine was not given the position of position.fen (see $out/xboard)"
grep -qE '<first : +[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ' "$out/xboard/xboard.debug" ||
  fail "xboard.sh: no analysis lines (see $out/xboard)"
echo "xboard.sh: normal"

echo "== scripts/epd_parallel.sh suites/skarvel.epd 5"
rm -f suites/skarvel.epd.ban
bash scripts/epd_parallel.sh suites/skarvel.epd 5 2> "$out/epd_parallel.err" | tee "$out/epd_parallel.out" ||
  fail "epd_parallel.sh: a record was not searched (see $out)"
mv suites/skarvel.epd.ban "$out/"

echo "== scripts/book_parallel.sh book/skarvel_book.txt -j 8 --depth 4"
bash scripts/book_parallel.sh book/skarvel_book.txt -j 8 --depth 4 2> "$out/book_parallel.err" ||
  fail "book_parallel.sh failed (see $out)"
mv book/skarvel_book.txt.upg.txt "$out/"
[ "$(wc -l < "$out/skarvel_book.txt.upg.txt")" -eq 2000 ] || fail "book_parallel.sh: not 2000 lines"
echo "CI scripts: every command ended normally"
