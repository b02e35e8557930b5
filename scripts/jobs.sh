# Sourced by the build and test scripts: sets `jobs`, the number of compile
# jobs and of tests run side by side. CMAKE_BUILD_PARALLEL_LEVEL limits it
# (CMake's own setting); without it, every core (or $jobs_default when set).
# Not $1: a sourcing script's own arguments would be read as the default.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-${jobs_default:-$(nproc)}}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "CMAKE_BUILD_PARALLEL_LEVEL must be a number of jobs (1 or more), not '$jobs'." >&2
  exit 2
fi
