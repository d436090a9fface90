#!/usr/bin/env bash
# Builds the engine as it ships (profile-guided, in build/ship; only when that
# build is missing or older than the sources) and starts it in run/, a working
# folder of its own, so the log files it writes stay out of the source tree.
#
#   scripts/run.sh              build, then play or give commands at the terminal
#   scripts/run.sh --prepare    build and fill run/ only (scripts/xboard.sh does this)
#
# On the first start run/ receives the shipped Skarvel.rc and opening book. A
# Skarvel.rc changed there is kept from then on (delete it to get the shipped
# one back); the book is copied again when the shipped one is newer. Every run
# writes its log, run/SkarvelXYC.log (two random letters), in run/.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/usage.sh
prepare=0
case "$#:${1:-}" in
  0:) ;;
  1:--prepare) prepare=1 ;;
  1:-h | 1:--help) show_help ;;
  *) refuse "the only option is --prepare" ;;
esac

bash scripts/install_deps.sh
source scripts/lib/shipped_build.sh
shipped_build skarvel

mkdir -p run
[ -f run/Skarvel.rc ] || cp Skarvel.rc run/Skarvel.rc
cp -u book/skarvel_book.txt run/skarvel_book.txt
if [ $prepare -eq 1 ]; then exit 0; fi
echo "Skarvel from build/ship in run/ (its log goes to run/Skarvel*.log); type new, then usermove e2e4; quit ends it" >&2
cd run
exec ../build/ship/skarvel
