#include "app/earlystart.h"

#include <dlfcn.h>

#include <system_error>

namespace varelune::app {

namespace {

// fontconfig as Qt's own libraries loaded it; none when they did not (Qt
// then has no fontconfig either, and nothing is begun).
using FcInit = int (*)();
FcInit loadedFcInit() {
  void *library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto *function = reinterpret_cast<FcInit>(dlsym(library, "FcInit"));
  // The library stays loaded by Qt's libraries: this reference only adds one.
  dlclose(library);
  return function;
}

}  // namespace

EarlyStart::~EarlyStart() {
  finish();
}

void EarlyStart::beginFontConfiguration() {
  if (fontConfiguration_.joinable()) return;
  const FcInit init = loadedFcInit();
  if (!init) return;
  try {
    // fontconfig keeps one configuration per process; a second FcInit
    // (Qt's) returns at once.
    fontConfiguration_ = std::thread([init] { init(); });
  } catch (const std::system_error &) {
    // No thread to be had: Qt reads it itself.
  }
}

void EarlyStart::finish() {
  if (fontConfiguration_.joinable()) fontConfiguration_.join();
}

}  // namespace varelune::app
