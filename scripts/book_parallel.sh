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
# --engine PATH the engine (default: the shipped build of this checkout)
# --sshlogin    hosts for GNU parallel, as for epd_parallel.sh (each host
#               needs GNU parallel, perl, bash and rsync)
#
# A Skarvel.rc in the current directory is the engines' configuration (its
# book line is replaced by the part each engine scores). Ctrl-C or SIGTERM
# stops every engine and writes the parts that were finished. The exit status
# is 0 when every line was scored, 1 when not, 2 for arguments it cannot use,
# 130 or 143 after Ctrl-C or SIGTERM.
set -euo pipefail

source "$(dirname "$0")/lib/parallel_parts.sh"

takes_depth=1
parse_arguments "$@"
[ ${#positional[@]} -eq 1 ] || refuse "one book is wanted"
book=${positional[0]}
prepare_run "$book" book_parallel

# The engine reads the book as records of the first line's length, as many as
# fit in the file; the parts are runs of whole records of that length.
record=$(head -n 1 "$book" | wc -c)
size=$(wc -c < "$book")
total=$((record > 0 ? size / record : 0))
[ "$total" -gt 0 ] || refuse "no book lines in $book"
[ "$jobs" -le "$total" ] || jobs=$total
parts=()
for ((k = 0; k < jobs; k++)); do
  part=$(printf 'part%04d.txt' "$((k + 1))")
  first=$((k * total / jobs))
  count=$(((k + 1) * total / jobs - first))
  # Read straight from the file: a pipe into head would end its writer with
  # SIGPIPE once the part is cut before the book's last 64 KB.
  dd if="$book" of="$work/$part" bs="$record" skip="$first" count="$count" \
    iflag=fullblock status=none
  parts+=("$part")
done

status=0
run_parts upgrade .upg.txt "$total" "${parts[@]}" -- ${depth:+"$depth"} || status=1
for part in "${parts[@]}"; do
  if [ -f "$work/$part.upg.txt" ]; then cat "$work/$part.upg.txt"; fi
done > "$book.upg.txt"
echo "scored $(($(wc -c < "$book.upg.txt") / (record + 7))) of $total book lines into $book.upg.txt"
finish $status
