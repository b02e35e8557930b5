#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varelune (start.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_TESTS=OFF
exec "$root/scripts/start.sh" "$@"
