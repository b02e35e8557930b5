# Sourced by the build and test scripts: sets `jobs`, the number of compile
# jobs and of tests run side by side. CMAKE_BUILD_PARALLEL_LEVEL limits it
# (CMake's own setting); without it, every core (or the default given as $1).
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-${1:-$(nproc)}}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "CMAKE_BUILD_PARALLEL_LEVEL must be a number of jobs (1 or more), not '$jobs'." >&2
  exit 2
fi
