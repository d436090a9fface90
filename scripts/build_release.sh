#!/usr/bin/env bash
# Builds the release preset (both deliverables, tests, benchmarks) with
# profile-guided and link-time optimisation: an instrumented build of skarvel
# and skarvel32 first, then the bench and two perfts on each as the training
# run, then the final build from the profile in the same folder. The perfts
# are long enough to weigh beside the bench: code the profile finds rarely
# run is built for size, which would slow perft down.
# Arguments name the targets of the final build (default: all). The plain
# build is the release preset alone: `cmake --preset release` and a build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build=$root/build/release

cmake --preset release -DSKARVEL_PGO=GENERATE >/dev/null
rm -rf "$build/pgo-profile"
targets=(skarvel)
grep -q '^SKARVEL_BUILD_32:BOOL=ON' "$build/CMakeCache.txt" && targets+=(skarvel32)
cmake --build --preset release -j "$jobs" --target "${targets[@]}"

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
            printf 'perft 6\nquit\n'
        } | "$build/$t" >out
        grep -q '^perft 5: 193690690 nodes' out && grep -q '^perft 6: 119060324 nodes' out ||
            { echo "training run of $t failed" >&2; exit 1; }
        rm -f out
    )
done

cmake --preset release -DSKARVEL_PGO=USE >/dev/null
cmake --build --preset release -j "$jobs" ${1:+--target "$@"}
