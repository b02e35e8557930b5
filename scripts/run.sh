#!/usr/bin/env bash
# Installs what is missing, builds, registers the lookup control and starts Varelune.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_TESTS=OFF
[[ -x $root/build/regdiscora ]] && "$root/build/regdiscora" "$root/build/libDiscora.so"
exec "$root/build/Media" "$@"
