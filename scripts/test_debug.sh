#!/usr/bin/env bash
# Builds both deliverables and the tests in the debug preset, where the
# assertions are compiled in (the release and sanitizer builds leave them out),
# and runs every test against them.
#
#   scripts/test_debug.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug
cmake --build --preset debug -j "$jobs"

start=$(date +%s)
ctest --preset debug -j "$jobs" --timeout 1800
echo "# debug suite took $(( $(date +%s) - start )) s"
