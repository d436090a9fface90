#!/usr/bin/env bash
# Builds the engine in release and starts it in run/, a working directory of
# its own holding the shipped Skarvel.rc and opening book, so the log file that
# every run writes stays out of the source tree. With --prepare it stops after
# the build and the folder (scripts/xboard.sh starts the engine from there).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target skarvel >/dev/null

mkdir -p run
cp Skarvel.rc run/Skarvel.rc
cp book/skarvel_book.txt run/skarvel_book.txt
if [ "${1:-}" = "--prepare" ]; then exit 0; fi
cd run
exec ../build/release/skarvel
