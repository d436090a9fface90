#!/usr/bin/env bash
# Builds the deliverables as they ship, in build/ship (preset ship), with
# profile-guided and link-time optimisation: an instrumented build of skarvel
# and skarvel32 first, then the bench and two perfts on each as the training
# run, then the final build from the profile in the same folder (tests and
# benchmarks too). The perfts are long enough to weigh beside the bench: code
# the profile finds rarely run is built for size, which would slow perft down.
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
            printf 'perft 6\nquit\n'
        } | "$build/$t" >out
        grep -q '^perft 5: 193690690 nodes' out && grep -q '^perft 6: 119060324 nodes' out ||
            { echo "training run of $t failed" >&2; exit 1; }
        rm -f out
    )
done

cmake --preset ship -DSKARVEL_PGO=USE >/dev/null
cmake --build --preset ship -j "$jobs" ${1:+--target "$@"}
