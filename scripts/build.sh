#!/usr/bin/env bash
# Configures and builds into build/, which is the program folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so that other clones share the cache.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/build" -G Ninja "${launcher[@]}" "$@"
cmake --build "$root/build" -j"$(nproc)"
