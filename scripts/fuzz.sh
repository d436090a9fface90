#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time, starting
# from the committed seed corpus. Prints the executions and executions per
# second of every target; fails when any target finds a crash, a leak, a
# sanitizer report or a hang. The command target plays short searches and
# feeds lines into them at the polls (see tests/fuzz/fuzz_targets.h); it starts
# from a dictionary of command words.
#
#   scripts/fuzz.sh [seconds-per-target] [build-dir]    (default: 60, build/fuzz)
#
# A finding is saved as <build-dir>/findings/<target>-crash-...; replay it with
# <build-dir>/tests/fuzz/fuzz_<target> FILE, then commit it to
# tests/fuzz/corpus/<target>/ with the fix so the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/usage.sh
arguments 2 "at most the seconds and a build folder are wanted" "$@"
seconds=${1:-60}
build_dir=${2:-build/fuzz}
whole_number "the seconds per target" "$seconds"
case "$build_dir" in -*) refuse "unknown option $build_dir" ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
whole_number JOBS "$jobs"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

if ! command -v clang++ >/dev/null 2>&1; then
  echo "Installing clang"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DSKARVEL_FUZZ=ON -DSKARVEL_TESTS=OFF -DSKARVEL_BUILD_32=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target fuzz_commands fuzz_fen fuzz_san

build_abs=$(cd "$build_dir" && pwd)
findings="$build_abs/findings"
mkdir -p "$findings"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
summary=()
for target in commands fen san; do
  # New inputs go to a working copy; the committed corpus is only read.
  work="$build_abs/corpus-work/$target"
  mkdir -p "$work"
  log="$build_abs/fuzz_$target.log"
  echo "== fuzz_$target for $seconds s"
  # A scratch working directory: whatever the engine writes stays there.
  scratch="$build_abs/scratch/$target"
  mkdir -p "$scratch"
  dict=()
  if [ -f "$root/tests/fuzz/$target.dict" ]; then dict=(-dict="$root/tests/fuzz/$target.dict"); fi
  set +e
  (cd "$scratch" && exec "$build_abs/tests/fuzz/fuzz_$target" "$work" "$root/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=2048 "${dict[@]}" \
    -print_final_stats=1 -artifact_prefix="$findings/$target-") >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    result="clean"
  else
    result="FINDING (exit $rc), see $log"
    status=1
    grep -E "ERROR: |runtime error|fuzz finding|SUMMARY|Test unit written" "$log" | head -20 || true
  fi
  summary+=("fuzz_$target: ${seconds} s, ${runs:-?} executions, ${rate:-?} exec/s, $result")
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $status
