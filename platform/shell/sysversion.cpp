/*
 * Version requests go to a replaceable source kept in a function-local static; with no source set,
 * they get the default SystemVersion record.
 */
#include "platform/shell/sysversion.h"

#include <utility>

namespace varelune {
namespace {
SystemVersionSource &source() {
  static SystemVersionSource function;
  return function;
}
}  // namespace

std::optional<SystemVersion> GetVersionExA() {
  if (source()) return source()();
  return SystemVersion{};
}

void setSystemVersionSource(SystemVersionSource function) {
  source() = std::move(function);
}

}  // namespace varelune
