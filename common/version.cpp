/*
 * A failed version query counts as not NT 5, so the answer is false.
 */
#include "common/version.h"

#include "platform/shell/sysversion.h"

namespace varelune {

bool IsWindowsNT5() {
  const std::optional<SystemVersion> version = GetVersionExA();
  return version && version->platformId == kPlatformNt && version->majorVersion == 5;
}

}  // namespace varelune
