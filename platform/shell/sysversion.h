#pragma once

#include <functional>
#include <optional>

namespace varelune {

// The version record that the program asks the system for. This platform
// answers as a compatibility layer does: the NT family, 5.1, the system the
// program was made for.
struct SystemVersion {
  unsigned platformId = 2;  // 0 Win32s, 1 the 95 family, 2 the NT family
  unsigned majorVersion = 5;
  unsigned minorVersion = 1;
  unsigned buildNumber = 2600;
};
inline constexpr unsigned kPlatformNt = 2;

// The record, or nothing when the system rejects the request.
std::optional<SystemVersion> GetVersionExA();

// Tests answer in the system's place; an empty function restores it.
using SystemVersionSource = std::function<std::optional<SystemVersion>()>;
void setSystemVersionSource(SystemVersionSource source);

}  // namespace varelune
