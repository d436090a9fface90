#!/usr/bin/env bash
# Builds the engine in release and starts it in run/, a working directory of
# its own holding the shipped Skarvel.rc and opening book, so the log file that
# every run writes stays out of the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target skarvel >/dev/null

mkdir -p run
cp Skarvel.rc run/Skarvel.rc
cp book/skarvel_book.txt run/skarvel_book.txt
cd run
exec ../build/release/skarvel
