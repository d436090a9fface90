#!/usr/bin/env bash
# Builds both deliverables (skarvel and skarvel32) and runs every test against
# them. By default they are built as they ship, optimised with the bench's
# profile (scripts/build_release.sh, in build/ship); another preset of
# CMakePresets.json (release, debug, sanitize) builds and tests that one.
#
#   scripts/test.sh [PRESET]     (default: ship; JOBS=N builds and tests N at a time)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/usage.sh
preset=${1:-ship}
case "$#:$preset" in
  1:-h | 1:--help) show_help ;;
  [01]:ship | [01]:release | [01]:debug | [01]:sanitize) ;;
  *) refuse "one preset is wanted: ship, release, debug or sanitize" ;;
esac
bash scripts/install_deps.sh
bash scripts/install_uci_client.sh || echo "UCI client library not installed: its tests are skipped"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
whole_number JOBS "$jobs"
if [ "$preset" = ship ]; then
    JOBS=$jobs bash scripts/build_release.sh
else
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
fi

start=$(date +%s)
ctest --preset "$preset" -j "$jobs" --timeout 1800
echo "# $preset suite took $(( $(date +%s) - start )) s"
