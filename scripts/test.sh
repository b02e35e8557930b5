#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (benchmarks excluded).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo
source "$root/scripts/test-services.sh"
cd "$root/build"
ctest --output-on-failure --timeout 3000 -j"$(nproc)" -LE bench "$@"
