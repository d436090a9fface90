#!/usr/bin/env bash
# The web page's tests: the server's checks without a browser, then the page
# in Debian's Chromium driven by playwright-core, against the engine that
# scripts/web.sh plays (SKARVEL_ENGINE names another). Installs Chromium and
# the packages when they are missing.
#
#   scripts/test_web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 0 ] || { echo "usage: scripts/test_web.sh (no arguments)" >&2; exit 2; }

bash scripts/install_web.sh --browser
. scripts/lib/web_engine.sh
prepare_web_engine
export SKARVEL_ENGINE=${SKARVEL_ENGINE:-$(web_engine)}
node --test --test-concurrency=1 tests/web/*.test.js
