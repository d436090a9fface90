#!/usr/bin/env bash
# Opens a game against Skarvel in the xboard GUI: installs xboard when it is
# missing, builds the engine in release and starts it in run/ with the shipped
# Skarvel.rc and opening book (as scripts/run.sh does). Every argument goes to
# xboard, after the engine options, so it can change the defaults:
#
#   scripts/xboard.sh                              you play white, 40 moves in 5 minutes
#   scripts/xboard.sh -st 0:05                     5 seconds a move (xboard's -st is min[:sec])
#   scripts/xboard.sh -initialMode Analysis        analysis of the start position
#   scripts/xboard.sh -initialMode Analysis -loadPositionFile pos.fen
#
# xboard needs a display; without one the script says so and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
export PATH="$PATH:/usr/games"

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

bash scripts/run.sh --prepare

# The engine's logs stay in run/; xboard's settings are not saved over the
# user's own.
exec xboard -fcp "$root/build/release/skarvel" -fd "$root/run" \
  -tc 5 -mps 40 -saveSettingsOnExit false "$@"
