#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (benchmarks excluded).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
# Every option is given, so that whatever the run command left in build/'s
# cache does not matter: the program, the tests and the benchmarks, with
# warnings as errors.
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_SANITIZE=OFF \
  -DVARELUNE_TESTS=ON -DVARELUNE_BENCH=ON -DVARELUNE_WERROR=ON
source "$root/scripts/test-services.sh"
cd "$root/build"
ctest --output-on-failure --timeout 3000 -j"$(nproc)" -LE bench "$@"
