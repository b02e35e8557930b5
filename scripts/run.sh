#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varelune (start.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
# Every option that changes the program is given, so that whatever the test
# command left in build/'s cache does not matter: the program alone, without
# tests and benchmarks. Warnings as errors stays as the cache has it: it
# changes no object, and flipping it would compile the program again.
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_SANITIZE=OFF \
  -DVARELUNE_TESTS=OFF -DVARELUNE_BENCH=OFF
exec "$root/scripts/start.sh" "$@"
