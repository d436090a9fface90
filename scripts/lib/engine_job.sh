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
# when it has not gone a second later; the lines it wrote by then, with the
# one for the record it was searching when it stopped on its own, are left as
# PART.epd.ban.partial beside the part. The job stops alike when the signal
# goes to its whole process group, as many times as it comes.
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
# still held in its buffers. A line goes into seen before its "done", which
# may meet a reader that has gone: the line is kept, and the engine's later
# lines are still read.
watch() {
  local line previous=x
  trap '' PIPE
  while IFS= read -r line; do
    if [ "$mode" = upgrade ] || [ -n "$previous" ]; then
      case "$line" in
        "$finished")
          touch finished
          echo quit >&3
          ;;
        "Error (illegal position)"* | *" ebf="*)
          if [ "$mode" = epd ]; then
            printf '%s\n' "$line" >> seen
            echo done 2>/dev/null || true
          fi
          ;;
        "analysis file: "*)
          [ "$mode" = epd ] && printf '%s\n' "$line" >> seen
          ;;
        next)
          if [ "$mode" = upgrade ]; then echo done 2>/dev/null || true; fi
          ;;
      esac
    fi
    previous=$line
  done
}

# A stop may be asked for at any moment from here on, also before the
# engine runs or before its process id is known: stop() notes the request,
# and the engine is stopped as soon as it can be.
stop_requested="" stopped="" engine_pid=""
stop() {
  stop_requested=1
  # A second signal (GNU parallel sends several) waits for the first's stop.
  [ -n "$engine_pid" ] && [ -z "$stopped" ] || return 0
  stopped=1
  exec 2>/dev/null # no word from the shell on the engine it may kill
  kill -TERM "$engine_pid" 2>/dev/null || return 0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$engine_pid" 2>/dev/null || return 0
    # A signal to this job's process group ends the sleep too: that must
    # not end the job (set -e) before it has kept the engine's lines.
    sleep 0.1 || true
  done
  kill -KILL "$engine_pid" 2>/dev/null || true
}
trap stop TERM INT HUP

# The engine reads from a pipe this script keeps open, so that it never meets
# the end of its input before the run is over; quit is sent when it is. The
# engine shares this job's process group, so that a signal to the group (GNU
# parallel stops a job so) reaches it; the watcher has a group of its own, so
# that no such signal ends it before it has read the engine's last lines: it
# ends with the engine's output. While both start, this script holds the
# output pipe open at both ends, so that neither waits in its open for the
# other, even when a signal ended the engine before it ran.
mkfifo input output
exec 3<>input 5<>output
"$engine" <&3 >output 2>&1 5>&- &
engine_pid=$!
set -m
watch <output 5>&- &
watcher_pid=$!
set +m
exec 5>&-
if [ -n "$stop_requested" ]; then stop; fi
printf '%s\n' "${commands[@]}" >&3
# wait returns early when a signal comes; the engine is waited for again.
while kill -0 "$engine_pid" 2>/dev/null; do wait "$engine_pid" 2>/dev/null || true; done
wait "$watcher_pid" 2>/dev/null || true
exec 3>&-
# The engine has ended. Further signals (GNU parallel sends SIGTERM to the
# job's whole process group, more than once) are ignored from here on, also
# by the commands below, and so is a reader of this job's lines that has
# gone, so that the result is kept whole.
trap '' TERM INT HUP PIPE

if [ -f finished ] && [ -f "$result" ] && [ -z "$stop_requested" ]; then
  mv "$result" "$here/"
  cd "$here"
  rm -rf "$job"
  exit 0
fi
if [ -f seen ]; then cp seen "$here/$result.partial"; fi
if [ -n "$stop_requested" ]; then
  echo "stopped: $part was stopped before its end" 2>/dev/null || true
  cd "$here"
  rm -rf "$job"
else
  echo "error: the engine did not finish $part (its files are in $job on $(hostname))" 2>/dev/null || true
fi
exit 1
