#!/usr/bin/env bash
# Builds the release configuration and runs the perft benchmark (leaves per
# second on the start position and on kiwipete, perft 5, one core). The
# arguments go to the benchmark program (Google Benchmark's options).
#
#   bench/bench_perft.sh [--benchmark_filter=REGEX ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/usage.sh"
for a in "$@"; do
  case "$a" in -h | --help) show_help ;; --benchmark_*) ;; *) refuse "not a benchmark option: $a" ;; esac
done
build="${BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target perft_bench -j"${JOBS:-8}"
"$build/bench/perft_bench" "$@"
