#!/usr/bin/env bash
# Builds the release preset (both deliverables, tests, benchmarks) with
# profile-guided and link-time optimisation: an instrumented build of skarvel
# and skarvel32 first, then the bench (and a short perft) on each as the
# training run, then the final build from the profile in the same folder.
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
            printf 'perft 4\nquit\n'
        } | "$build/$t" >out
        grep -q '^perft 4: 4085603 nodes' out || { echo "training run of $t failed" >&2; exit 1; }
        rm -f out
    )
done

cmake --preset release -DSKARVEL_PGO=USE >/dev/null
cmake --build --preset release -j "$jobs" ${1:+--target "$@"}
