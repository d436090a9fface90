#!/usr/bin/env bash
# Installs what the web page needs: Node.js and npm when they are missing and
# the page's packages, pinned by web/package-lock.json (npm ci, which also
# copies the page's libraries into web/public/vendor). With --browser it
# installs what the page's tests need besides: Chromium and the automation
# library pinned by tests/web/package-lock.json.
#
#   scripts/install_web.sh [--browser]
set -euo pipefail
cd "$(dirname "$0")/.."

browser=no
case "${1:-}" in
  "") ;;
  --browser) browser=yes ;;
  *) echo "usage: scripts/install_web.sh [--browser]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: scripts/install_web.sh [--browser]" >&2; exit 2; }

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  bash scripts/install_deps.sh nodejs npm
fi
[ "$browser" = no ] || bash scripts/install_deps.sh chromium

# npm ci again whenever the lock file is newer than the installed packages.
fresh() {
  [ -f "$1/node_modules/.package-lock.json" ] && [ "$1/node_modules/.package-lock.json" -nt "$1/package-lock.json" ]
}
if ! fresh web || [ ! -f web/public/vendor/chess.js/chess.js ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
if [ "$browser" = yes ] && ! fresh tests/web; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
