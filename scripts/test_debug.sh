#!/usr/bin/env bash
# The whole suite in the debug build, where the assertions are compiled in (the
# release and sanitizer builds leave them out).
#
# One end-to-end case stays out: a whole game on a twenty-second clock. The
# engine spaces its clock checks for the speed it assumes (300,000 nodes a
# second), which the unoptimised build falls well short of, so on a busy
# machine it can overrun its clock there; the release and sanitizer suites
# play that game.
set -euo pipefail
export GTEST_FILTER=-SearchGame.TwoEnginesPlayAWholeGameWithinTheirClocks
exec bash "$(dirname "$0")/test.sh" debug
