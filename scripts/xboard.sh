#!/usr/bin/env bash
# Opens a game against Skarvel in the xboard GUI: installs xboard when it is
# missing, builds the engine as it ships and starts it in run/ with the
# shipped Skarvel.rc and opening book (as scripts/run.sh does; the engine's
# logs go to run/). Every argument goes to xboard, after the engine options, so
# it can change the defaults; file names are taken from the current folder:
#
#   scripts/xboard.sh                              you play white, 40 moves in 5 minutes
#   scripts/xboard.sh -st 0:05                     5 seconds a move (xboard's -st is min[:sec])
#   scripts/xboard.sh -initialMode Analysis        analysis of the start position
#   scripts/xboard.sh -initialMode Analysis -loadPositionFile pos.fen
#
# xboard needs a display; without one the script says so and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export PATH="$PATH:/usr/games"
source "$root/scripts/lib/usage.sh"
case "${1:-}" in -h | --help) show_help ;; esac
# A position or game file named for xboard must be there: xboard would open
# with the start position instead and say nothing.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -lpf | -loadPositionFile | -lgf | -loadGameFile)
      file=${args[i + 1]:-}
      if [ -z "$file" ] || [ ! -f "$file" ] || [ ! -r "$file" ]; then
        refuse "${args[i]} needs a readable file, not '${file}'"
      fi ;;
  esac
done

if ! command -v xboard >/dev/null 2>&1; then
  echo "Installing xboard"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq xboard >/dev/null
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "xboard needs a display (DISPLAY is not set); run this in a desktop session" >&2
  exit 2
fi

bash "$root/scripts/run.sh" --prepare

# The engine's logs stay in run/; xboard's settings are not saved over the
# user's own.
exec xboard -fcp "$root/build/ship/skarvel" -fd "$root/run" \
  -tc 5 -mps 40 -saveSettingsOnExit false "$@"
