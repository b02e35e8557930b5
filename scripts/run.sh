#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varelune (start.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A first build takes long: a session without a screen is told so first.
source "$root/scripts/graphical-session.sh"
graphical_session_check "$@" || exit 2
"$root/scripts/install-deps.sh"
# Every option that changes the program is given, so that whatever the test
# command left in build/'s cache does not matter: the program alone, without
# tests and benchmarks. Warnings as errors as the test command has it: the
# flag is on every compile line, so the same value lets either command reuse
# the other's objects.
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_SANITIZE=OFF \
  -DVARELUNE_TESTS=OFF -DVARELUNE_BENCH=OFF -DVARELUNE_WERROR=ON
exec "$root/scripts/start.sh" "$@"
