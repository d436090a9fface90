#!/usr/bin/env bash
# Play and analyse with Skarvel in a web browser: installs the page's
# packages, builds the engine when it is missing and starts the page's server
# on this machine only (127.0.0.1) unless --host names another address. Each
# browser tab gets an engine process of its own, at most four at once.
#
#   scripts/web.sh [--port N] [--host ADDR]     (default: port 8080)
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/web.sh [--port N] [--host ADDR]"
port=8080
host=127.0.0.1
refuse() {
  echo "$1" >&2
  echo "$usage" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) echo "$usage"; exit 0 ;;
    --port|--host) [ $# -ge 2 ] || refuse "$1 needs a value" ;;
    *) refuse "unknown argument '$1'" ;;
  esac
  case "$1" in
    --port)
      [[ "$2" =~ ^[0-9]{1,5}$ ]] && [ "$((10#$2))" -le 65535 ] || refuse "--port takes 0 to 65535, not '$2'"
      port=$((10#$2)) ;;
    --host)
      ipv4='^(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])(\.(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])){3}$'
      [[ "$2" =~ $ipv4 || "$2" =~ ^[0-9A-Fa-f:]*:[0-9A-Fa-f:]*$ || "$2" = localhost ]] ||
        refuse "--host takes an IP address, not '$2'"
      host=$2 ;;
  esac
  shift 2
done

bash scripts/install_web.sh
. scripts/lib/web_engine.sh
prepare_web_engine
exec node web/server.js --engine "$(web_engine)" --workdir run --port "$port" --host "$host"
