#!/usr/bin/env bash
# Runs an EPD suite in several engine processes at once and writes the result
# file that one process writes (SUITE.ban beside the suite), then counts the
# solved positions with epd_solved.py.
#
#   scripts/epd_parallel.sh SUITE SECONDS [-j N] [--engine PATH] [--sshlogin HOSTS]
#
# -j N          the number of parts, each searched by an engine process of its
#               own in a working directory of its own (default: the cores here)
# --engine PATH the engine (default: the release build of this checkout)
# --sshlogin    hosts for GNU parallel, as its --sshlogin takes them
#               (":" is this machine, "4/alpha,beta" runs four parts at once on
#               alpha and as many as beta has cores); the engine and the
#               configuration are copied to every host, so the hosts need bash
#               and rsync only
#
# A Skarvel.rc in the current directory is the engines' configuration, as it
# is for an engine started here. Each record is searched on its own, so the
# result lines are those of one process running the whole suite; a record
# without id, bm or sd takes them from the record before it in its part only.
# The exit status is that of epd_solved.py (1 when a record was not searched).
set -euo pipefail

source "$(dirname "$0")/lib/parallel_parts.sh"

parse_arguments "$@"
[ ${#positional[@]} -eq 2 ] || usage
suite=${positional[0]} seconds=${positional[1]}
prepare_run "$suite" epd_parallel

# Records are the lines the runner searches (blank lines it skips); each part
# is a run of consecutive records.
total=$(awk 'length($0) > 0' "$suite" | wc -l)
[ "$total" -gt 0 ] || { echo "no records in $suite" >&2; exit 2; }
[ "$jobs" -le "$total" ] || jobs=$total
awk -v n="$jobs" -v total="$total" -v dir="$work" '
  length($0) > 0 { printf "%s\n", $0 > sprintf("%s/part%04d.epd", dir, int(i++ * n / total) + 1) }
' "$suite"
parts=()
for ((k = 1; k <= jobs; k++)); do parts+=("$(printf 'part%04d.epd' "$k")"); done

status=0
run_parts epd .ban "$total" "${parts[@]}" -- "$seconds" || status=1

# One header, named as one process names it, then the parts' lines in order.
{
  if [ -f "$work/${parts[0]}.ban" ]; then
    IFS= read -r header < "$work/${parts[0]}.ban" || true
    printf '%s\n' "analysis file: $suite.ban${header#"analysis file: ${parts[0]}.ban"}"
  fi
  for part in "${parts[@]}"; do
    if [ -f "$work/$part.ban" ]; then tail -n +2 "$work/$part.ban"; fi
  done
} > "$suite.ban"

python3 "$(dirname "$0")/epd_solved.py" "$suite.ban" "$suite" || status=$?
exit $status
