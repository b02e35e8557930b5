#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer, leak checks
# and UBSan into build-asan/, and runs them (benchmarks excluded). Any report
# fails the test that caused it. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
source "$root/scripts/ccache-launcher.sh"
# Half the cores unless told: a sanitized compile takes much more memory and time.
jobs_default=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
source "$root/scripts/jobs.sh"
cmake -S "$root" -B "$root/build-asan" -G Ninja "${launcher[@]}" -DVARELUNE_SANITIZE=ON \
  -DVARELUNE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build-asan" -j"$jobs"
source "$root/scripts/test-services.sh"
cd "$root/build-asan"
ctest --output-on-failure -j"$jobs" -LE bench "$@"
