#!/usr/bin/env bash
# One engine process working through one part of a parallel run, in a working
# directory of its own (the engine writes its log files where it runs):
#
#   engine_job.sh epd ENGINE PART.epd SECONDS     writes PART.epd.ban
#   engine_job.sh upgrade ENGINE PART.txt [DEPTH] writes PART.txt.upg.txt
#
# PART is a file in the current directory; the result is written beside it.
# A Skarvel.rc in the current directory is the engine's configuration (for an
# upgrade its book line is replaced by the part). On standard output a line
# "done" is printed as each record or book line is finished, and a line
# "error: ..." or "stopped: ..." when the part ends without its result. The
# exit status is 0 when the engine finished the part, 1 otherwise.
#
# SIGTERM (and SIGINT, where it is not ignored) stops the engine, with SIGKILL
# when it has not gone a second later; the lines it wrote by then are left as
# PART.epd.ban.partial beside the part.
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
    echo "error: engine_job.sh: unknown mode $mode"
    exit 2
    ;;
esac

here=$PWD
# While this job runs, running.PID beside the part says so: GNU parallel
# may end before the jobs it stops have ended their engines.
touch "$here/running.$$"
trap 'rm -f "$here/running.$$"' EXIT
job=$(mktemp -d "$here/job.XXXXXX")
cp "$part" "$job/"
if [ "$mode" = upgrade ]; then
  { if [ -f Skarvel.rc ]; then grep -v '^[[:space:]]*book[[:space:]]' Skarvel.rc || true; fi
    echo "book $part"; } > "$job/Skarvel.rc"
elif [ -f Skarvel.rc ]; then
  cp Skarvel.rc "$job/"
fi
cd "$job"

# Reads the engine's output: counts the finished records and, at the
# engine's own end of the run, sends quit. The EPD runner echoes every record
# after a blank line, so there a line right after a blank one is a suite line
# and never the end of the run, whatever it says. (The upgrade prints each
# book line behind "i=N ", and a blank line before its "next".) The runner's
# header and result lines, which it writes to its result file too, are kept
# in seen: they are what a stopped part has, whatever the engine's own file
# still held in its buffers.
watch() {
  local line previous=x
  while IFS= read -r line; do
    if [ "$mode" = upgrade ] || [ -n "$previous" ]; then
      case "$line" in
        "$finished")
          touch finished
          echo quit >&3
          ;;
        "Error (illegal position)"* | *" ebf="*)
          if [ "$mode" = epd ]; then
            echo done
            printf '%s\n' "$line" >> seen
          fi
          ;;
        "analysis file: "*)
          [ "$mode" = epd ] && printf '%s\n' "$line" >> seen
          ;;
        next)
          [ "$mode" = upgrade ] && echo done
          ;;
      esac
    fi
    previous=$line
  done
}

# The engine reads from a pipe this script keeps open, so that it never meets
# the end of its input before the run is over; quit is sent when it is.
mkfifo input output
exec 3<>input
"$engine" <&3 >output 2>&1 &
engine_pid=$!
watch <output &
watcher_pid=$!

stopped=""
stop() {
  # A second signal (GNU parallel passes one on) waits for the first's stop.
  [ -z "$stopped" ] || return 0
  stopped=1
  exec 2>/dev/null # no word from the shell on the engine it may kill
  kill -TERM "$engine_pid" 2>/dev/null || return 0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$engine_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$engine_pid" 2>/dev/null || true
}
trap stop TERM INT HUP
printf '%s\n' "${commands[@]}" >&3
# wait returns early when a signal comes; the engine is waited for again.
while kill -0 "$engine_pid" 2>/dev/null; do wait "$engine_pid" 2>/dev/null || true; done
wait "$watcher_pid" 2>/dev/null || true
exec 3>&-
# The engine has ended. Further signals (GNU parallel sends SIGTERM to the
# job's whole process group, more than once) are ignored from here on, also
# by the commands below, so that the result is kept whole.
trap '' TERM INT HUP

if [ -f finished ] && [ -f "$result" ] && [ -z "$stopped" ]; then
  mv "$result" "$here/"
  cd "$here"
  rm -rf "$job"
  exit 0
fi
if [ -f seen ]; then cp seen "$here/$result.partial"; fi
if [ -n "$stopped" ]; then
  echo "stopped: $part was stopped before its end"
  cd "$here"
  rm -rf "$job"
else
  echo "error: the engine did not finish $part (its files are in $job on $(hostname))"
fi
exit 1
