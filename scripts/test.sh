#!/usr/bin/env bash
# Builds both deliverables (skarvel and skarvel32) and runs every test against
# them. By default they are built as they ship, optimised with the bench's
# profile (scripts/build_release.sh, in build/ship); another preset of
# CMakePresets.json (release, debug, sanitize) builds and tests that one.
#
#   scripts/test.sh [PRESET]     (default: ship)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-ship}
case "$preset" in
  -h | --help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
esac
if [ $# -gt 1 ] || ! grep -q "\"name\": \"$preset\"" CMakePresets.json || [[ "$preset" == *[!a-z]* ]]; then
  echo "usage: scripts/test.sh [ship|release|debug|sanitize]" >&2
  exit 2
fi
bash scripts/install_deps.sh
bash scripts/install_uci_client.sh || echo "UCI client library not installed: its tests are skipped"
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$preset" = ship ]; then
    JOBS=${JOBS:-$jobs} bash scripts/build_release.sh
else
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "${JOBS:-$jobs}"
fi

start=$(date +%s)
ctest --preset "$preset" -j "${JOBS:-$jobs}" --timeout 1800
echo "# $preset suite took $(( $(date +%s) - start )) s"
