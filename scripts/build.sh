#!/usr/bin/env bash
# Configures and builds into build/, which is the program folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/ccache-launcher.sh"
source "$root/scripts/jobs.sh"
cmake -S "$root" -B "$root/build" -G Ninja "${launcher[@]}" "$@"
cmake --build "$root/build" -j"$jobs"
