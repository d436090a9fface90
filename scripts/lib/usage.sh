# Sourced, not run: the usage of the script that sources it, read from its
# opening comment (the lines up to "set -euo pipefail"), whose first line
# that starts with "#   " and a path names its arguments.

# Prints the opening comment, for --help.
show_help() {
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 0
}

# refuse REASON: says why the arguments cannot be used, and the usage line.
refuse() {
  echo "$(basename "$0"): $1" >&2
  echo "usage: $(sed -n 's/^#   \([a-z.]*\/.*\)/\1/p' "$0" | head -n 1 | sed 's/  .*//')" >&2
  exit 2
}

# arguments MOST REASON ARG...: --help (or -h) as the first argument shows
# the help; more than MOST arguments are refused with REASON.
arguments() {
  local most=$1 reason=$2
  shift 2
  case "${1:-}" in -h | --help) show_help ;; esac
  [ $# -le "$most" ] || refuse "$reason"
}

# whole_number NAME VALUE [LEAST]: refuses VALUE unless it is a whole number
# of at least LEAST (default 1).
whole_number() {
  [[ "$2" =~ ^[0-9]{1,9}$ ]] && [ "$((10#$2))" -ge "${3:-1}" ] ||
    refuse "$1 takes a whole number from ${3:-1}, not '$2'"
}
