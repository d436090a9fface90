#!/usr/bin/env bash
# The whole suite in the debug build, where the assertions are compiled in (the
# release and sanitizer builds leave them out).
#
#   scripts/test_debug.sh
#
# One end-to-end case stays out: a whole game on a twenty-second clock. The
# engine spaces its clock checks for the speed it assumes (300,000 nodes a
# second), which the unoptimised build falls well short of, so on a busy
# machine it can overrun its clock there; the release and sanitizer suites
# play that game.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
arguments 0 "no arguments are wanted" "$@"
export GTEST_FILTER=-SearchGame.TwoEnginesPlayAWholeGameWithinTheirClocks
exec bash "$(dirname "$0")/test.sh" debug
