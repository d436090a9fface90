# Shared by epd_parallel.sh and book_parallel.sh (sourced, not run): runs the
# parts of a split file through engine_job.sh, on this machine or through GNU
# parallel on the hosts given, and shows on standard error how many records
# are finished.
#
# The caller parses its arguments with parse_arguments, calls prepare_run,
# writes its parts into $work and runs them with run_parts. Ctrl-C or SIGTERM
# stops every engine (within about a second); run_parts then returns, so the
# caller writes what the parts have, and the caller's own exit status is
# that of the signal (130 or 143).

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts_dir=$(dirname "$lib_dir")

source "$lib_dir/usage.sh"

# The options of both scripts; --depth only where takes_depth is set. The
# other arguments are left in the array positional.
parse_arguments() {
  positional=() jobs="" engine_arg="" hosts="" depth=""
  while [ $# -gt 0 ]; do
    case "$1" in
      -h | --help) show_help ;;
      -j | --engine | --sshlogin | --depth)
        [ $# -ge 2 ] && [ -n "$2" ] || refuse "$1 needs a value"
        case "$1" in
          -j) [[ "$2" =~ ^[1-9][0-9]{0,3}$ ]] || refuse "-j takes a number of parts from 1 to 9999, not '$2'"
            jobs=$2 ;;
          --engine) engine_arg=$2 ;;
          --sshlogin) hosts=$2 ;;
          --depth) [ -n "${takes_depth:-}" ] || refuse "unknown option --depth"
            [[ "$2" =~ ^[1-9][0-9]?$ ]] || refuse "--depth takes a depth from 1 to 99, not '$2'"
            depth=$2 ;;
        esac
        shift 2 ;;
      -*) refuse "unknown option $1" ;;
      *) positional+=("$1"); shift ;;
    esac
  done
}

# prepare_run INPUT NAME: checks the input, finds the engine (and GNU parallel
# when hosts are given) and makes the working directory $work, removed at exit
# unless a part failed, with the configuration of the current directory.
prepare_run() {
  [ -f "$1" ] && [ -r "$1" ] || refuse "cannot read $1"
  jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
  local path=${engine_arg:-$scripts_dir/../build/ship/skarvel}
  [ -f "$path" ] && [ -x "$path" ] ||
    refuse "no engine at $path (build it with scripts/build_release.sh or give --engine)"
  engine="$(cd "$(dirname "$path")" && pwd)/$(basename "$path")"
  if [ -n "$hosts" ]; then ensure_gnu_parallel; fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX")
  keep_work=""
  trap '[ -n "$keep_work" ] || rm -rf "$work"' EXIT
  trap 'stop_parts INT' INT
  trap 'stop_parts TERM' TERM
  if [ -f Skarvel.rc ]; then cp Skarvel.rc "$work/"; fi
}

# Reads the jobs' lines and keeps a progress line up to date; a job's message
# goes on a line of its own. Ctrl-C does not end it: the jobs' messages on
# their stop come after it, and it ends with the last job.
show_progress() {
  trap '' INT TERM
  local total=$1 label=$2 n=0 line
  while IFS= read -r line; do
    case "$line" in
      done) n=$((n + 1)) ;;
      error:* | stopped:*)
        if [ -t 2 ]; then printf '\r\033[K' >&2; fi
        printf '%s\n' "$line" >&2
        continue ;;
      *) continue ;;
    esac
    if [ -t 2 ]; then
      printf '\r%s: %d of %d finished' "$label" "$n" "$total" >&2
    else
      printf '%s: %d of %d finished\n' "$label" "$n" "$total" >&2
    fi
  done
  if [ -t 2 ] && [ "$n" -gt 0 ]; then printf '\n' >&2; fi
}

# The signal that stopped the run, and the processes it stops. Before the
# parts run there is nothing to keep; once run_parts has started (and until
# it returns) the runners it has started so far are stopped, and those it
# starts after the signal are stopped as soon as it has started them all.
signal="" runners=() parts_running=""
stop_parts() {
  signal=$1
  [ -n "$parts_running" ] || finish 1
  # GNU parallel passes TERM on to its jobs' process groups and gives them
  # three seconds to end their engines before it kills them; run_parts
  # tells it again until it has ended.
  kill -TERM "${runners[@]}" 2>/dev/null || true
}

# run_parts MODE SUFFIX TOTAL PART... -- EXTRA...
# Returns 0 when every part left its result file PART$SUFFIX in $work.
run_parts() {
  local mode=$1 suffix=$2 total=$3 label=records
  shift 3
  if [ "$mode" = upgrade ]; then label="book lines"; fi
  local parts=() extra=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do parts+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  extra=("$@")
  parts_running=1
  cp "$lib_dir/engine_job.sh" "$work/engine_job.sh"
  mkfifo "$work/progress"
  show_progress "$total" "$label" < "$work/progress" &
  local progress_pid=$!
  exec 4> "$work/progress"
  runners=()
  if [ -z "$hosts" ]; then
    local part
    for part in "${parts[@]}"; do
      (cd "$work" && exec bash engine_job.sh "$mode" "$engine" "$part" "${extra[@]}") >&4 &
      runners+=($!)
    done
  else
    # Every host gets the engine, the job script and the configuration, and
    # each part is sent to the host that runs it and its result brought back.
    local name transfers=()
    name=$(basename "$engine")
    cp "$engine" "$work/$name"
    # This machine alone (":") needs nothing sent.
    if [ "$hosts" != : ]; then
      transfers=(--basefile engine_job.sh --basefile "$name" --transferfile {}
        --return "{}$suffix" --cleanup)
      if [ -f "$work/Skarvel.rc" ]; then transfers+=(--basefile Skarvel.rc); fi
    fi
    (cd "$work" && exec parallel --sshlogin "$hosts" --line-buffer --termseq TERM,3000,KILL,25 --workdir . "${transfers[@]}" \
      bash engine_job.sh "$mode" "./$name" {} "${extra[@]}" ::: "${parts[@]}") >&4 &
    runners+=($!)
  fi
  if [ -n "$signal" ]; then stop_parts "$signal"; fi
  # wait returns early when a signal comes; the runners are waited for again.
  # GNU parallel ignores SIGTERM while it starts its first jobs, and an
  # older one stops only at a second: after a signal it is told again, five
  # times a second, until it has ended.
  local pid
  for pid in "${runners[@]}"; do
    while kill -0 "$pid" 2>/dev/null; do
      if [ -n "$signal" ] && [ -n "$hosts" ]; then
        sleep 0.2 || true
        kill -TERM "$pid" 2>/dev/null || true
      else
        wait "$pid" 2>/dev/null || true
      fi
    done
  done
  runners=()
  # Jobs that GNU parallel stopped may still be ending their engines.
  for _ in $(seq 50); do
    compgen -G "$work/running.*" >/dev/null || break
    sleep 0.1
  done
  exec 4>&-
  wait "$progress_pid" 2>/dev/null || true
  parts_running=""
  # What the parts have is written whole: a further signal is not heeded.
  if [ -n "$signal" ]; then trap '' INT TERM; fi
  local missing=0
  for part in "${parts[@]}"; do
    if [ ! -f "$work/$part$suffix" ]; then
      [ -n "$signal" ] || echo "no result for $part" >&2
      missing=1
    fi
  done
  [ -n "$signal" ] || [ $missing -eq 0 ] || keep_work=1
  return $missing
}

# The caller's exit status: that of the signal which stopped the run, or the
# one given.
finish() {
  if [ -n "$signal" ]; then
    echo "stopped by SIG$signal" >&2
    if [ "$signal" = INT ]; then exit 130; fi
    exit 143
  fi
  exit "$1"
}

# GNU parallel, installed from the Debian package when it is missing.
ensure_gnu_parallel() {
  command -v parallel >/dev/null 2>&1 && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq parallel
}
