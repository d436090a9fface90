# Shared by epd_parallel.sh and book_parallel.sh (sourced, not run): runs the
# parts of a split file through engine_job.sh, on this machine or through GNU
# parallel on the hosts given, and shows on standard error how many records
# are finished.
#
# The caller parses its arguments with parse_arguments, calls prepare_run,
# writes its parts into $work and runs them with run_parts.

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts_dir=$(dirname "$lib_dir")

# Prints the caller's opening comment as its usage and exits.
usage() {
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

# The options of both scripts; --depth only where takes_depth is set. The
# other arguments are left in the array positional.
parse_arguments() {
  positional=() jobs="" engine_arg="" hosts="" depth=""
  while [ $# -gt 0 ]; do
    case "$1" in
      -j) jobs=${2:?}; shift 2 ;;
      --engine) engine_arg=${2:?}; shift 2 ;;
      --sshlogin) hosts=${2:?}; shift 2 ;;
      --depth) [ -n "${takes_depth:-}" ] || usage; depth=${2:?}; shift 2 ;;
      -*) usage ;;
      *) positional+=("$1"); shift ;;
    esac
  done
}

# prepare_run INPUT NAME: checks the input, finds the engine (and GNU parallel
# when hosts are given) and makes the working directory $work, removed at exit,
# with the configuration of the current directory.
prepare_run() {
  [ -f "$1" ] || { echo "cannot read $1" >&2; exit 2; }
  jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
  engine=$(resolve_engine "$engine_arg")
  if [ -n "$hosts" ]; then ensure_gnu_parallel; fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  if [ -f Skarvel.rc ]; then cp Skarvel.rc "$work/"; fi
}

# Reads the "done" lines of the jobs and keeps a progress line up to date.
show_progress() {
  local total=$1 label=$2 n=0 line
  while IFS= read -r line; do
    [ "$line" = done ] || continue
    n=$((n + 1))
    if [ -t 2 ]; then
      printf '\r%s: %d of %d finished' "$label" "$n" "$total" >&2
    else
      printf '%s: %d of %d finished\n' "$label" "$n" "$total" >&2
    fi
  done
  if [ -t 2 ] && [ "$n" -gt 0 ]; then printf '\n' >&2; fi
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
  cp "$lib_dir/engine_job.sh" "$work/engine_job.sh"
  if [ -z "$hosts" ]; then
    (
      cd "$work"
      for part in "${parts[@]}"; do
        bash engine_job.sh "$mode" "$engine" "$part" "${extra[@]}" &
      done
      wait
    ) | show_progress "$total" "$label"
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
    (
      cd "$work"
      parallel --sshlogin "$hosts" --line-buffer --workdir . "${transfers[@]}" \
        bash engine_job.sh "$mode" "./$name" {} "${extra[@]}" ::: "${parts[@]}" || true
    ) | show_progress "$total" "$label"
  fi
  local part missing=0
  for part in "${parts[@]}"; do
    if [ ! -f "$work/$part$suffix" ]; then
      echo "no result for $part" >&2
      missing=1
    fi
  done
  return $missing
}

# The engine given, or the release build of this checkout, as an absolute path.
resolve_engine() {
  local path=${1:-$scripts_dir/../build/ship/skarvel}
  if [ ! -x "$path" ]; then
    echo "no engine at $path (build it with scripts/test.sh or give --engine)" >&2
    return 1
  fi
  echo "$(cd "$(dirname "$path")" && pwd)/$(basename "$path")"
}

# GNU parallel, installed from the Debian package when it is missing.
ensure_gnu_parallel() {
  command -v parallel >/dev/null 2>&1 && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq parallel
}
