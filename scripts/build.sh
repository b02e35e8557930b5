#!/usr/bin/env bash
# Configures and builds into build/, which is the program folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja "$@"
cmake --build "$root/build" -j"$(nproc)"
