#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing,
# and any further packages named as arguments (for scripts that need more):
# the compilers and CMake, GoogleTest, Python 3, GNU parallel and rsync.
#
#   scripts/install_deps.sh [PACKAGE...]
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
for p in "$@"; do
  case "$p" in
    -h | --help) show_help ;;
    *) [[ "$p" =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || refuse "'$p' is not a Debian package name" ;;
  esac
done

packages=(g++ g++-multilib cmake make libgtest-dev googletest python3 parallel rsync "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
