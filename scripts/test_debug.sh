#!/usr/bin/env bash
# The whole suite in the debug build, where the assertions are compiled in (the
# release and sanitizer builds leave them out).
set -euo pipefail
exec bash "$(dirname "$0")/test.sh" debug
