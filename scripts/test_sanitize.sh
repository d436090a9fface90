#!/usr/bin/env bash
# Builds the engine and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (64-bit only) and runs the whole suite except the
# long "slow" cases. Any sanitizer report stops the program that made it, so a
# fault fails its test.
#
#   scripts/test_sanitize.sh [build-dir]     (default: the preset's build/sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
arguments 1 "at most a build folder is wanted" "$@"
case "${1:-}" in -*) refuse "unknown option $1" ;; esac

bash scripts/install_deps.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
whole_number JOBS "$jobs"

build_args=()
if [ $# -ge 1 ]; then build_args=(-B "$1"); fi
build_dir=${1:-build/sanitize}

cmake --preset sanitize "${build_args[@]}"
cmake --build "$build_dir" -j "$jobs"

# abort_on_error turns a report into SIGABRT, which the end-to-end harness tells
# apart from an ordinary exit; leaks are reported at exit like any other fault.
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:print_summary=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1"

# The whole game on a twenty-second clock is played on its own after the rest:
# the instrumented engine is a few times slower, and beside a full parallel
# run its clock checks come too late for the last seconds of the game.
game=SearchGame.TwoEnginesPlayAWholeGameWithinTheirClocks
start=$(date +%s)
GTEST_FILTER=-$game ctest --test-dir "$build_dir" -j "$jobs" -LE slow --output-on-failure --timeout 1800
GTEST_FILTER=$game ctest --test-dir "$build_dir" -R '^e2e_' --output-on-failure --timeout 1800
echo "# sanitizer suite took $(( $(date +%s) - start )) s"
