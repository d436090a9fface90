#!/usr/bin/env bash
# Builds both deliverables (skarvel and skarvel32) and runs every test against
# them, in release or in another preset of CMakePresets.json. The release
# deliverables are built as they ship, optimised with the bench's profile.
#
#   scripts/test.sh [preset]     (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-release}
bash scripts/install_deps.sh
bash scripts/install_uci_client.sh || echo "UCI client library not installed: its tests are skipped"
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$preset" = release ]; then
    JOBS=$jobs bash scripts/build_release.sh
else
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
fi

start=$(date +%s)
ctest --preset "$preset" -j "$jobs" --timeout 1800
echo "# $preset suite took $(( $(date +%s) - start )) s"
