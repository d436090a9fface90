#!/usr/bin/env bash
# One engine process working through one part of a parallel run, in a working
# directory of its own (the engine writes its log files where it runs):
#
#   engine_job.sh epd ENGINE PART.epd SECONDS     writes PART.epd.ban
#   engine_job.sh upgrade ENGINE PART.txt [DEPTH] writes PART.txt.upg.txt
#
# PART is a file in the current directory; the result is written beside it.
# A Skarvel.rc in the current directory is the engine's configuration (for an
# upgrade its book line is replaced by the part). One line "done" is printed on
# standard output as each record or book line is finished. The exit status is
# 0 when the engine finished the part, 1 otherwise.
set -euo pipefail

mode=${1:?mode}
engine=${2:?engine}
part=${3:?part}
case "$engine" in /*) ;; *) engine="$PWD/$engine" ;; esac

case "$mode" in
  epd)
    commands=("epdscore $part ${4:?seconds}")
    finished="Done EPD"
    result="$part.ban"
    ;;
  upgrade)
    commands=()
    if [ -n "${4:-}" ]; then commands+=("sd $4"); fi
    commands+=("upgrade")
    finished="finished book upgrade."
    result="$part.upg.txt"
    ;;
  *)
    echo "engine_job.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

here=$PWD
job=$(mktemp -d "$here/job.XXXXXX")
cp "$part" "$job/"
if [ "$mode" = upgrade ]; then
  { if [ -f Skarvel.rc ]; then grep -v '^[[:space:]]*book[[:space:]]' Skarvel.rc || true; fi
    echo "book $part"; } > "$job/Skarvel.rc"
elif [ -f Skarvel.rc ]; then
  cp Skarvel.rc "$job/"
fi
cd "$job"

# The engine reads from a pipe this script keeps open, so that it never meets
# the end of its input before the run is over; quit is sent when it is.
mkfifo input
exec 3<>input
printf '%s\n' "${commands[@]}" >&3
"$engine" <&3 2>&1 | while IFS= read -r line; do
  case "$line" in
    "$finished"*)
      touch finished
      echo quit >&3
      ;;
    "Error (illegal position)"* | *" ebf="*)
      [ "$mode" = epd ] && echo done
      ;;
    next)
      [ "$mode" = upgrade ] && echo done
      ;;
  esac
  true
done || true
exec 3>&-

if [ -f finished ] && [ -f "$result" ]; then
  mv "$result" "$here/"
  cd "$here"
  rm -rf "$job"
  exit 0
fi
echo "engine_job.sh: the engine did not finish $part (its files are in $job)" >&2
exit 1
