#!/bin/sh
# Builds the release configuration and runs the perft benchmark (leaves per
# second on the start position and on kiwipete, perft 5, one core).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target perft_bench -j"${JOBS:-8}"
"$build/bench/perft_bench" "$@"
