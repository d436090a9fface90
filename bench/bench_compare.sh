#!/usr/bin/env bash
# Speed side by side, in one run: skarvel, skarvel32, the release build of a
# baseline commit and Stockfish (only a speed reference) on kiwipete perft 5,
# start perft 6 and the bench. Each figure is the median of ROUNDS
# interleaved rounds (every engine runs each test once per round), so that the
# load of a shared machine falls on all of them alike.
#
#   bench/bench_compare.sh              # 3 rounds against 24a2aa7
#   ROUNDS=5 BASE=<commit> TESTS="bench" bench/bench_compare.sh
#   MODE=apart bench/bench_compare.sh   # one engine after the other
#
# The current tree is built as the deliverables are, in build/ship by
# scripts/build_release.sh (a plain release build in BUILD_DIR when that is
# set), the baseline's plain release build from `git archive` in
# build/baseline-<commit>. Rates are counts per second of processor time
# (user and system) of the engine's process, start-up included for everyone:
# on a shared machine that is steadier than the clock on the wall.
#
# MODE=together (the default) starts the engines of a test at the same time,
# all on one processor (CORE, by default the last one this run may use), so
# that they share its speed, its caches and whatever else the machine is doing
# at that moment; a build against itself comes out within a few hundredths
# of 1.00 this way. MODE=apart runs them one after the other, wherever the
# system puts them, where the same binary's rate moves by a fifth between
# runs. Ratios are the median of the rounds' own ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/usage.sh
arguments 0 "settings go in ROUNDS, BASE, TESTS, JOBS and MODE, not arguments" "$@"

ROUNDS=${ROUNDS:-3}
BASE=${BASE:-24a2aa7}
TESTS=${TESTS:-"kiwi5 start6 bench"}
JOBS=${JOBS:-4}
MODE=${MODE:-together}
case $MODE in together | apart) ;; *) echo "MODE is together or apart" >&2; exit 2 ;; esac
STOCKFISH=${STOCKFISH:-$(command -v stockfish || echo /usr/games/stockfish)}
KIWI="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

# ---- builds ----
if [ -n "${BUILD_DIR:-}" ]; then
    build=$BUILD_DIR
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$JOBS" --target skarvel skarvel32 >/dev/null
else
    build=$root/build/ship
    JOBS=$JOBS bash scripts/build_release.sh skarvel skarvel32 >/dev/null
fi
base_hash=$(git rev-parse --short=7 "$BASE^{commit}")
base_dir="$root/build/baseline-$base_hash"
if [ ! -x "$base_dir/build/skarvel" ]; then
    rm -rf "$base_dir"
    mkdir -p "$base_dir/src"
    git archive "$base_hash" | tar -x -C "$base_dir/src"
    cmake -S "$base_dir/src" -B "$base_dir/build" -DCMAKE_BUILD_TYPE=Release \
        -DSKARVEL_TESTS=OFF -DSKARVEL_BUILD_32=OFF >/dev/null
    cmake --build "$base_dir/build" -j "$JOBS" --target skarvel >/dev/null
fi

engines=(skarvel skarvel32 "$base_hash")
declare -A binary=([skarvel]="$build/skarvel" [skarvel32]="$build/skarvel32" ["$base_hash"]="$base_dir/build/skarvel")
if [ -x "$STOCKFISH" ]; then engines+=(stockfish); else echo "no stockfish: left out" >&2; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the engines write their log files here

TIME=${TIME_COMMAND:-/usr/bin/time}
[ -x "$TIME" ] || { echo "needs GNU time (Debian package: time)" >&2; exit 1; }
calc() { awk "BEGIN { printf \"%.6f\", $* }"; }

# The processor a together run shares: the last one of those this run may use.
if [ "$MODE" = together ]; then
    CORE=${CORE:-$(taskset -cp $$ | sed 's/.*: //' | tr ',-' '\n\n' | tail -n 1)}
    pin=(taskset -c "$CORE")
else
    pin=()
fi

# Runs engine e on one test and prints "<count> <seconds>"; its output and
# times go to files of its own, so that engines may run at the same time.
seconds() { awk '{ printf "%.3f", $1 + $2 }' "$work/$1.time"; }
timed() {  # engine command...
    local e=$1
    shift
    "$TIME" -f '%U %S' -o "$work/$e.time" "${pin[@]}" "$@"
}

run_skarvel() {  # engine test
    local e=$1 test=$2 bin=${binary[$1]} out="$work/$1.out"
    : >"$out"
    case $test in
    kiwi5 | start6)
        local fen=$KIWI depth=5
        [ "$test" = start6 ] && fen=$START depth=6
        printf 'setboard %s\nperft %d\nquit\n' "$fen" "$depth" | timed "$e" "$bin" >"$out"
        echo "$(sed -n 's/^perft [0-9]*: \([0-9]*\) nodes.*/\1/p' "$out") $(seconds "$e")"
        ;;
    bench)
        # Input stays open until the total is printed: a quit read during the
        # bench would end it early.
        {
            echo bench
            while ! grep -q 'Total bench nodes' "$out"; do sleep 0.05; done
            echo quit
        } | timed "$e" "$bin" >"$out"
        echo "$(sed -n 's/^Total bench nodes: //p' "$out") $(seconds "$e")"
        ;;
    esac
}

run_stockfish() {  # engine test
    local e=$1 test=$2 out="$work/$1.out"
    case $test in
    kiwi5 | start6)
        local fen=$KIWI depth=5
        [ "$test" = start6 ] && fen=$START depth=6
        printf 'position fen %s\ngo perft %d\nquit\n' "$fen" "$depth" |
            timed "$e" "$STOCKFISH" >"$out"
        echo "$(sed -n 's/^Nodes searched: //p' "$out") $(seconds "$e")"
        ;;
    bench)
        timed "$e" "$STOCKFISH" bench >"$out" 2>&1
        echo "$(sed -n 's/^Nodes searched *: //p' "$out") $(seconds "$e")"
        ;;
    esac
}

run_engine() {  # engine test: the result to <engine>.result
    if [ "$1" = stockfish ]; then
        run_stockfish "$1" "$2" >"$work/$1.result"
    else
        run_skarvel "$1" "$2" >"$work/$1.result"
    fi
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
        ratios[base,$test]+="$(calc "${rate[skarvel]} / ${rate[$base_hash]}") "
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
echo "(perft: M leaves/s; bench: M nodes/s)"
printf '%-8s' test
for e in "${engines[@]}"; do printf ' %10s' "$e"; done
printf ' %10s %10s' "vs $base_hash" "32/64"
[ -x "$STOCKFISH" ] && printf ' %10s' "vs sf"
printf '\n'
for test in $TESTS; do
    declare -A m
    printf '%-8s' "$test"
    for e in "${engines[@]}"; do
        m[$e]=$(echo "${rates[$e,$test]}" | median)
        printf ' %10.2f' "${m[$e]}"
    done
    printf ' %9.2fx %9.2fx' "$(echo "${ratios[base,$test]}" | median)" \
        "$(echo "${ratios[32,$test]}" | median)"
    [ -x "$STOCKFISH" ] && printf ' %9.2fx' "$(echo "${ratios[sf,$test]}" | median)"
    printf '\n'
    for e in skarvel skarvel32 "$base_hash"; do
        if [ "${counts[$e,$test]}" != "${counts[$base_hash,$test]}" ]; then
            echo "  $e counted ${counts[$e,$test]}, $base_hash ${counts[$base_hash,$test]}" >&2
        fi
    done
done

# How far the rounds' own ratios spread around those medians.
range() { tr ' ' '\n' | grep . | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {
    printf "%.2f-%.2f", lo, hi }'; }
printf "rounds' ratios, lowest-highest:\n"
for test in $TESTS; do
    printf '%-8s vs %s %s, 32/64 %s' "$test" "$base_hash" "$(echo "${ratios[base,$test]}" | range)" \
        "$(echo "${ratios[32,$test]}" | range)"
    [ -x "$STOCKFISH" ] && printf ', vs sf %s' "$(echo "${ratios[sf,$test]}" | range)"
    printf '\n'
done
