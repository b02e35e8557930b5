# Sourced by the build scripts with $root set: sets `launcher` to the CMake
# options that put ccache before the compilers, empty without ccache.
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so that other clones share the cache.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
