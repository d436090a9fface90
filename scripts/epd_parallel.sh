#!/usr/bin/env bash
# Runs an EPD suite in several engine processes at once and writes the result
# file that one process writes (SUITE.ban beside the suite), then counts the
# solved positions with epd_solved.py.
#
#   scripts/epd_parallel.sh SUITE SECONDS [-j N] [--engine PATH] [--sshlogin HOSTS]
#
# SECONDS       the search time per record (at least 0.05)
# -j N          the number of parts, each searched by an engine process of its
#               own in a working directory of its own (default: the cores here)
# --engine PATH the engine (default: the shipped build of this checkout)
# --sshlogin    hosts for GNU parallel, as its --sshlogin takes them
#               (":" is this machine, "4/alpha,beta" runs four parts at once on
#               alpha and as many as beta has cores); the engine and the
#               configuration are copied to every host, which needs GNU
#               parallel, perl, bash and rsync
#
# A Skarvel.rc in the current directory is the engines' configuration, as it
# is for an engine started here. Each record is searched on its own, and every
# part starts with the id, bm and sd that the records before it leave in
# force, so the result lines are those of one process running the whole suite.
# A part that fails keeps its place: its records without a result are counted
# unsearched, and its files stay where the message says. Ctrl-C or SIGTERM
# stops every engine and writes what the parts have.
# The exit status is that of epd_solved.py (1 when a record was not searched),
# 2 for arguments it cannot use, 130 or 143 after Ctrl-C or SIGTERM.
set -euo pipefail

source "$(dirname "$0")/lib/parallel_parts.sh"

parse_arguments "$@"
[ ${#positional[@]} -eq 2 ] || refuse "a suite and the seconds per record are wanted"
suite=${positional[0]} seconds=${positional[1]}
[[ "$seconds" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]] &&
  awk -v s="$seconds" 'BEGIN { exit !(s >= 0.05) }' ||
  refuse "the seconds per record are a number from 0.05, not '$seconds'"
prepare_run "$suite" epd_parallel

mapfile -t parts < <(python3 "$lib_dir/epd_parts.py" split "$suite" "$jobs" "$work")
[ ${#parts[@]} -gt 0 ] && [ -s "$work/${parts[0]}" ] || refuse "no records in $suite"
total=$(awk 'END { print NR }' "${parts[@]/#/$work/}")

status=0
run_parts epd .ban "$total" "${parts[@]}" -- "$seconds" || status=1
python3 "$lib_dir/epd_parts.py" join "$suite" "$work" "${parts[@]}"
python3 "$scripts_dir/epd_solved.py" "$suite.ban" "$suite" || status=$?
finish $status
