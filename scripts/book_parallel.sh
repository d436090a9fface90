#!/usr/bin/env bash
# Scores an opening book in several engine processes at once: each process
# runs the engine's own upgrade over a part of the book's lines, and the scored
# parts are joined in the book's order into BOOK.upg.txt, the file one engine
# writes when its upgrade command scores the whole book.
#
#   scripts/book_parallel.sh BOOK [-j N] [--depth D] [--engine PATH] [--sshlogin HOSTS]
#
# -j N          the number of parts, each scored by an engine process of its
#               own in a working directory of its own (default: the cores here)
# --depth D     sends "sd D" before the upgrade: every line is searched to that
#               depth at most (within the upgrade's time per line), which makes
#               the scores repeatable
# --engine PATH the engine (default: the release build of this checkout)
# --sshlogin    hosts for GNU parallel, as for epd_parallel.sh
#
# A Skarvel.rc in the current directory is the engines' configuration (its
# book line is replaced by the part each engine scores).
set -euo pipefail

usage() {
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

book="" jobs="" depth="" engine_arg="" hosts=""
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=${2:?}; shift 2 ;;
    --depth) depth=${2:?}; shift 2 ;;
    --engine) engine_arg=${2:?}; shift 2 ;;
    --sshlogin) hosts=${2:?}; shift 2 ;;
    -h | --help | -*) usage ;;
    *)
      if [ -z "$book" ]; then book=$1; else usage; fi
      shift
      ;;
  esac
done
[ -n "$book" ] || usage
[ -f "$book" ] || { echo "cannot read $book" >&2; exit 2; }
jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
source "$(dirname "$0")/parallel_parts.sh"
engine=$(resolve_engine "$engine_arg")
if [ -n "$hosts" ]; then ensure_gnu_parallel; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/book_parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -f Skarvel.rc ]; then cp Skarvel.rc "$work/"; fi

# The engine reads the book as records of the first line's length, as many as
# fit in the file; the parts are runs of whole records of that length.
record=$(head -n 1 "$book" | wc -c)
size=$(wc -c < "$book")
total=$((record > 0 ? size / record : 0))
[ "$total" -gt 0 ] || { echo "no book lines in $book" >&2; exit 2; }
[ "$jobs" -le "$total" ] || jobs=$total
parts=()
for ((k = 0; k < jobs; k++)); do
  part=$(printf 'part%04d.txt' "$((k + 1))")
  first=$((k * total / jobs))
  count=$(((k + 1) * total / jobs - first))
  tail -c +$((first * record + 1)) "$book" | head -c $((count * record)) > "$work/$part"
  parts+=("$part")
done

status=0
run_parts upgrade .upg.txt "$total" "${parts[@]}" -- ${depth:+"$depth"} || status=1
for part in "${parts[@]}"; do
  if [ -f "$work/$part.upg.txt" ]; then cat "$work/$part.upg.txt"; fi
done > "$book.upg.txt"
echo "scored $(($(wc -c < "$book.upg.txt") / (record + 7))) of $total book lines into $book.upg.txt"
exit $status
