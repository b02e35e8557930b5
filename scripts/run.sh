#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varelune (start.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
# Every option is given, so that whatever the test command left in build/'s
# cache does not matter: the program alone, without tests and benchmarks.
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_SANITIZE=OFF \
  -DVARELUNE_TESTS=OFF -DVARELUNE_BENCH=OFF -DVARELUNE_WERROR=OFF
exec "$root/scripts/start.sh" "$@"
