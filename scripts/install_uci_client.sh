#!/usr/bin/env bash
# Installs the UCI client library that the test suite drives the engine with
# (node-uci, pinned in tests/uci_client/package.json and its lock file), and
# Node.js with npm when they are missing (Debian's nodejs and npm packages;
# node-uci comes from the npm registry).
#
#   scripts/install_uci_client.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
arguments 0 "no arguments are wanted" "$@"

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "Installing: nodejs npm"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nodejs npm >/dev/null
fi
cd tests/uci_client
if [ ! -d node_modules/node-uci ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
