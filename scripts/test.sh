#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (benchmarks excluded),
# then the disc-image fuzz driver once more in a sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
# Every option is given, so that whatever the run command left in build/'s
# cache does not matter: the program, the tests and the benchmarks, with
# warnings as errors.
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_SANITIZE=OFF \
  -DVARELUNE_TESTS=ON -DVARELUNE_BENCH=ON -DVARELUNE_WERROR=ON
# The fuzz driver of the cue parser and the CD-Text packs under AddressSanitizer
# and UBSan: only its target and what it links are built, with the same
# warnings as errors, so a warm cache makes this seconds.
fuzz_tests=discora_image_fuzz_test
source "$root/scripts/ccache-launcher.sh"
source "$root/scripts/jobs.sh"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELUNE_SANITIZE=ON -DVARELUNE_TESTS=ON \
  -DVARELUNE_BENCH=OFF -DVARELUNE_WERROR=ON
cmake --build "$root/build-sanitize" -j"$jobs" --target $fuzz_tests
source "$root/scripts/test-services.sh"
cd "$root/build"
ctest --output-on-failure --timeout 3000 -j"$jobs" -LE bench "$@"
cd "$root/build-sanitize"
ctest --output-on-failure --timeout 3000 --no-tests=error -R "^(${fuzz_tests// /|})\$"
