#!/usr/bin/env bash
# Builds the deliverables as they ship, in build/ship (preset ship), with
# profile-guided and link-time optimisation: an instrumented build of skarvel
# and skarvel32 first, then the bench and four perfts on each as the training
# run, then the final build from the profile in the same folder (tests and
# benchmarks too). The perfts are long enough to weigh beside the bench: code
# the profile finds rarely run is built for size, which would slow perft down.
# Beside the opening and middle game they count a pawn and rook ending and a
# position of promotions, whose branches lean the other way.
#
#   scripts/build_release.sh [TARGET...]    (default: all; JOBS=N builds)
#
# Arguments name the targets of the final build; when they name only skarvel
# or skarvel32, only that one is trained. The plain build without a profile is
# the release preset (build/release), which leaves this folder alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/usage.sh
for t in "$@"; do
  case "$t" in
    -h | --help) show_help ;;
    -*) refuse "unknown option $t" ;;
  esac
done
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
whole_number JOBS "$jobs"
build=$root/build/ship

cmake --preset ship -DSKARVEL_PGO=GENERATE >/dev/null
rm -rf "$build/pgo-profile"
targets=()
for t in "$@"; do
  case "$t" in skarvel | skarvel32) targets+=("$t") ;; esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=(skarvel)
  grep -q '^SKARVEL_BUILD_32:BOOL=ON' "$build/CMakeCache.txt" && targets+=(skarvel32)
fi
cmake --build --preset ship -j "$jobs" --target "${targets[@]}"

train=$(mktemp -d)
trap 'rm -rf "$train"' EXIT
for t in "${targets[@]}"; do
    # The bench runs with its input held open until it has printed its total.
    (
        cd "$train"
        {
            echo bench
            while ! grep -q 'Total bench nodes' out 2>/dev/null; do sleep 0.2; done
            printf 'setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\n'
            printf 'perft 5\n'
            printf 'setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n'
            printf 'perft 6\n'
            printf 'setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -\n'
            printf 'perft 7\n'
            printf 'setboard rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -\n'
            printf 'perft 5\nquit\n'
        } | "$build/$t" >out
        for count in 'perft 5: 193690690' 'perft 6: 119060324' 'perft 7: 178633661' \
            'perft 5: 89941194'; do
            grep -q "^$count nodes" out || { echo "training run of $t failed" >&2; exit 1; }
        done
        rm -f out
    )
done

cmake --preset ship -DSKARVEL_PGO=USE >/dev/null
cmake --build --preset ship -j "$jobs" ${1:+--target "$@"}
