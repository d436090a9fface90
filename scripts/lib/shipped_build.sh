# Sourced, not run: the shipped build of the engine in build/ship, made by
# scripts/build_release.sh when it is missing or older than the sources.
#
#   shipped_build TARGET...     (skarvel, skarvel32)
#
# Sets shipped_dir to the folder that holds the programs.

shipped_build() {
  local root stale=0 t
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  shipped_dir=$root/build/ship
  grep -q '^SKARVEL_PGO:STRING=USE' "$shipped_dir/CMakeCache.txt" 2>/dev/null || stale=1
  for t in "$@"; do
    if [ ! -x "$shipped_dir/$t" ] ||
      [ -n "$(find "$root/src" "$root/CMakeLists.txt" "$root/CMakePresets.json" \
        -newer "$shipped_dir/$t" -print -quit)" ]; then
      stale=1
    fi
  done
  if [ $stale -eq 1 ]; then
    echo "Building the shipped engine (profile-guided) in build/ship"
    bash "$root/scripts/build_release.sh" "$@" >/dev/null
  fi
}
