#include "platform/base/ondemand.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace varelune::base {

void *onDemandSymbol(const char *fileName, void *&handle, const char *name) {
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!handle) handle = dlopen(fileName, RTLD_LAZY | RTLD_LOCAL);
  void *address = handle ? dlsym(handle, name) : nullptr;
  if (!address) {
    const char *reason = dlerror();
    std::fprintf(stderr, "%s: %s cannot be loaded: %s\n", fileName, name,
                 reason ? reason : "unknown reason");
    std::abort();
  }
  return address;
}

}  // namespace varelune::base
