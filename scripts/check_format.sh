#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as the
# repository's .clang-format says (clang-format 14; other versions break lines
# differently). Prints the offending lines and fails when one is not.
#
#   scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
arguments 0 "no arguments are wanted" "$@"

formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 &&
     "$candidate" --version | grep -q 'version 14\.'; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "Installing: clang-format"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-format
  formatter=clang-format-14
  if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "clang-format 14 is wanted; this system's package gives $(clang-format --version)" >&2
    exit 1
  fi
fi
"$formatter" --version

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
"$formatter" --dry-run --Werror "${files[@]}"
echo "# ${#files[@]} files formatted as .clang-format says"
