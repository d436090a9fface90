#!/usr/bin/env bash
# Speed side by side, in one run: skarvel, skarvel32, the release build of a
# baseline commit and Stockfish (only a speed reference) on five perft
# positions and the bench. Each figure is the median of ROUNDS interleaved
# rounds (every engine runs each test once per round), so that the load of a
# shared machine falls on all of them alike.
#
#   bench/bench_compare.sh            # 3 rounds against 24a2aa7
#   ROUNDS=5 BASE=<commit> TESTS="bench pos3" bench/bench_compare.sh
#   MODE=apart bench/bench_compare.sh # one engine after the other
#   QUICK=1 bench/bench_compare.sh    # shallow perfts: a check that it runs
#   KEEP=1 bench/bench_compare.sh     # keeps the engines' outputs (folder on stderr)
#
# TESTS (default all): start (perft 6), kiwi (perft 5), pos3 (perft 7),
# pos4 (perft 6), pos5 (perft 5), bench; QUICK=1 takes each perft two plies
# shallower.
#
# The current tree is built as the deliverables are, in build/ship by
# scripts/build_release.sh (a plain release build in BUILD_DIR when that is
# set; BIN_DIR names a folder that already holds skarvel and skarvel32 and
# builds nothing), the baseline's plain release build from `git archive` in
# build/baseline-<commit> (BASE_BIN names a baseline binary instead).
#
# Rates are counts per second of processor time of the engine's process from
# the command that starts the count to the line that gives it: start-up is
# left out for everyone (for Stockfish the loading of its network), and the
# time comes from the scheduler's own account in nanoseconds, not from the
# 10 ms ticks of the process times, so a perft of a few tenths of a second is
# timed as well as the bench.
#
# MODE=together (the default) starts the engines of a test at the same time,
# all on one processor (CORE, by default the last one this run may use), so
# that they share its speed, its caches and whatever else the machine is doing
# at that moment; a build against itself comes out within a few hundredths
# of 1.00 this way. MODE=apart runs them one after the other, wherever the
# system puts them, where the same binary's rate moves by a fifth between
# runs. Ratios are the median of the rounds' own ratios; their lowest and
# highest follow the table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/usage.sh
arguments 0 "settings go in ROUNDS, BASE, TESTS, JOBS and MODE, not arguments" "$@"

ROUNDS=${ROUNDS:-3}
BASE=${BASE:-24a2aa7}
ALL_TESTS="start kiwi pos3 pos4 pos5 bench"
TESTS=${TESTS:-$ALL_TESTS}
JOBS=${JOBS:-4}
MODE=${MODE:-together}
QUICK=${QUICK:-0}
case $MODE in together | apart) ;; *) echo "MODE is together or apart" >&2; exit 2 ;; esac
case $ROUNDS in '' | *[!0-9]* | 0) echo "ROUNDS is a whole number above 0" >&2; exit 2 ;; esac
for test in $TESTS; do
    case " $ALL_TESTS " in *" $test "*) ;; *) echo "unknown test $test (tests: $ALL_TESTS)" >&2; exit 2 ;; esac
done
STOCKFISH=${STOCKFISH:-$(command -v stockfish || echo /usr/games/stockfish)}

# The perft positions: FEN and depth.
declare -A fen=(
    [start]="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
    [kiwi]="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
    [pos3]="8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"
    [pos4]="r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"
    [pos5]="rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"
)
declare -A depth=([start]=6 [kiwi]=5 [pos3]=7 [pos4]=6 [pos5]=5)
if [ "$QUICK" = 1 ]; then
    for t in "${!depth[@]}"; do depth[$t]=$((depth[$t] - 2)); done
fi

# ---- builds ----
if [ -n "${BIN_DIR:-}" ]; then
    build=$(cd "$BIN_DIR" && pwd)
elif [ -n "${BUILD_DIR:-}" ]; then
    build=$BUILD_DIR
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$JOBS" --target skarvel skarvel32 >/dev/null
else
    build=$root/build/ship
    JOBS=$JOBS bash scripts/build_release.sh skarvel skarvel32 >/dev/null
fi
for b in skarvel skarvel32; do
    [ -x "$build/$b" ] || { echo "no $build/$b" >&2; exit 1; }
done
if [ -n "${BASE_BIN:-}" ]; then
    [ -x "$BASE_BIN" ] || { echo "BASE_BIN $BASE_BIN is no program" >&2; exit 1; }
    base_name=base
    base_bin=$(cd "$(dirname "$BASE_BIN")" && pwd)/$(basename "$BASE_BIN")
else
    base_name=$(git rev-parse --short=7 "$BASE^{commit}")
    base_dir="$root/build/baseline-$base_name"
    if [ ! -x "$base_dir/build/skarvel" ]; then
        rm -rf "$base_dir"
        mkdir -p "$base_dir/src"
        git archive "$base_name" | tar -x -C "$base_dir/src"
        cmake -S "$base_dir/src" -B "$base_dir/build" -DCMAKE_BUILD_TYPE=Release \
            -DSKARVEL_TESTS=OFF -DSKARVEL_BUILD_32=OFF >/dev/null
        cmake --build "$base_dir/build" -j "$JOBS" --target skarvel >/dev/null
    fi
    base_bin=$base_dir/build/skarvel
fi

engines=(skarvel skarvel32 "$base_name")
declare -A binary=([skarvel]="$build/skarvel" [skarvel32]="$build/skarvel32" ["$base_name"]="$base_bin")
if [ -x "$STOCKFISH" ]; then engines+=(stockfish); else echo "no stockfish: left out" >&2; fi

work=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "engine outputs in $work" >&2
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"  # the engines write their log files here

calc() { awk "BEGIN { printf \"%.6f\", $* }"; }

# The processor a together run shares: the last one of those this run may use.
if [ "$MODE" = together ]; then
    CORE=${CORE:-$(taskset -cp $$ | sed 's/.*: //' | tr ',-' '\n\n' | tail -n 1)}
    pin=(taskset -c "$CORE")
else
    pin=()
fi

# Processor time of a running process, all its threads, in nanoseconds: the
# first field of each thread's scheduler account.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# Waits until the engine's output holds a line matching the pattern.
await() {  # file pattern pid
    while ! grep -q "$2" "$1"; do
        kill -0 "$3" 2>/dev/null || { echo "engine ended before \"$2\"" >&2; return 1; }
        sleep 0.01
    done
}

# Runs engine e on one test and prints "<count> <seconds>": the engine is
# started, told to get ready and asked whether it is; the processor time it
# has used when it answers is taken off. Its input, output and figures are
# files of its own, so that engines may run at the same time.
run_engine() {  # engine test
    local e=$1 test=$2 in="$work/$1.in" out="$work/$1.out" pid fd t0 t1 count
    rm -f "$in"
    mkfifo "$in"
    : >"$out"
    if [ "$e" = stockfish ]; then
        "${pin[@]}" "$STOCKFISH" <"$in" >"$out" 2>&1 &
    else
        "${pin[@]}" "${binary[$e]}" <"$in" >"$out" 2>&1 &
    fi
    pid=$!
    exec {fd}>"$in"
    if [ "$e" = stockfish ]; then
        [ "$test" = bench ] || echo "position fen ${fen[$test]}" >&"$fd"
        printf 'uci\nisready\n' >&"$fd"
        await "$out" '^readyok' "$pid"
    else
        [ "$test" = bench ] || echo "setboard ${fen[$test]}" >&"$fd"
        echo "ping 1" >&"$fd"
        await "$out" '^pong 1' "$pid"
    fi
    t0=$(cpu_ns "$pid")
    case $e,$test in
    stockfish,bench)
        echo bench >&"$fd"
        await "$out" '^Nodes searched *:' "$pid"
        ;;
    stockfish,*)
        echo "go perft ${depth[$test]}" >&"$fd"
        await "$out" '^Nodes searched:' "$pid"
        ;;
    *,bench)
        # The input stays open until the total is printed: a quit read during
        # the bench would end it early.
        echo bench >&"$fd"
        await "$out" '^Total bench nodes' "$pid"
        ;;
    *)
        echo "perft ${depth[$test]}" >&"$fd"
        await "$out" '^perft [0-9]*: [0-9]* nodes' "$pid"
        ;;
    esac
    t1=$(cpu_ns "$pid")
    echo quit >&"$fd"
    exec {fd}>&-
    wait "$pid" || true
    case $e,$test in
    stockfish,*) count=$(sed -n 's/^Nodes searched *: *//p' "$out") ;;
    *,bench) count=$(sed -n 's/^Total bench nodes: //p' "$out") ;;
    *) count=$(sed -n 's/^perft [0-9]*: \([0-9]*\) nodes.*/\1/p' "$out") ;;
    esac
    echo "$count $(calc "($t1 - $t0) / 1e9")" >"$work/$e.result"
}

declare -A rates counts ratios
for ((r = 1; r <= ROUNDS; ++r)); do
    for test in $TESTS; do
        if [ "$MODE" = together ]; then
            for e in "${engines[@]}"; do run_engine "$e" "$test" & done
            wait
        else
            for e in "${engines[@]}"; do run_engine "$e" "$test"; done
        fi
        declare -A rate=()
        for e in "${engines[@]}"; do
            read -r count secs <"$work/$e.result"
            rate[$e]=$(calc "$count / $secs / 1000000")
            rates[$e,$test]+="${rate[$e]} "
            counts[$e,$test]=$count
        done
        # This round's ratios: newer build against the baseline, the 32-bit
        # build against the 64-bit one, and against Stockfish.
        ratios[base,$test]+="$(calc "${rate[skarvel]} / ${rate[$base_name]}") "
        ratios[32,$test]+="$(calc "${rate[skarvel32]} / ${rate[skarvel]}") "
        [ -x "$STOCKFISH" ] && ratios[sf,$test]+="$(calc "${rate[skarvel]} / ${rate[stockfish]}") "
    done
    echo "round $r of $ROUNDS done" >&2
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The machine's processors, those this run may use when it is pinned to
# some of them (taskset), and how the engines of a test shared them.
cores="$(nproc --all) cores"
[ "$(nproc)" = "$(nproc --all)" ] || cores+=", run on $(nproc)"
if [ "$MODE" = together ]; then
    cores+=", engines together on processor $CORE"
else
    cores+=", engines one after the other"
fi
echo "Median of $ROUNDS interleaved rounds, $(date -u '+%Y-%m-%d %H:%M UTC'), $cores"
echo "(perft: M leaves/s; bench: M nodes/s; processor time from the command to its count)"
label() { [ "$1" = bench ] && echo bench || echo "$1 d${depth[$1]}"; }
printf '%-9s' test
for e in "${engines[@]}"; do printf ' %10s' "$e"; done
printf ' %10s %10s' "vs $base_name" "32/64"
[ -x "$STOCKFISH" ] && printf ' %10s' "vs sf"
printf '\n'
for test in $TESTS; do
    declare -A m
    printf '%-9s' "$(label "$test")"
    for e in "${engines[@]}"; do
        m[$e]=$(echo "${rates[$e,$test]}" | median)
        printf ' %10.2f' "${m[$e]}"
    done
    printf ' %9.2fx %9.2fx' "$(echo "${ratios[base,$test]}" | median)" \
        "$(echo "${ratios[32,$test]}" | median)"
    [ -x "$STOCKFISH" ] && printf ' %9.2fx' "$(echo "${ratios[sf,$test]}" | median)"
    printf '\n'
    for e in skarvel skarvel32 "$base_name"; do
        if [ "${counts[$e,$test]}" != "${counts[$base_name,$test]}" ]; then
            echo "  $e counted ${counts[$e,$test]}, $base_name ${counts[$base_name,$test]}" >&2
        fi
    done
    if [ -x "$STOCKFISH" ] && [ "$test" != bench ] &&
        [ "${counts[stockfish,$test]}" != "${counts[skarvel,$test]}" ]; then
        echo "  stockfish counted ${counts[stockfish,$test]}, skarvel ${counts[skarvel,$test]}" >&2
    fi
done

# How far the rounds' own ratios spread around those medians.
range() { tr ' ' '\n' | grep . | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {
    printf "%.2f-%.2f", lo, hi }'; }
printf "rounds' ratios, lowest-highest:\n"
for test in $TESTS; do
    printf '%-9s vs %s %s, 32/64 %s' "$(label "$test")" "$base_name" \
        "$(echo "${ratios[base,$test]}" | range)" "$(echo "${ratios[32,$test]}" | range)"
    [ -x "$STOCKFISH" ] && printf ', vs sf %s' "$(echo "${ratios[sf,$test]}" | range)"
    printf '\n'
done
