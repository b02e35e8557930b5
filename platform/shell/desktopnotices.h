#pragma once

#include "platform/shell/notifyicon.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace varelune {

// Desktop notices over org.freedesktop.Notifications on the session bus.
// Each notice replaces the previous one by its id.
class DesktopNotices {
 public:
  DesktopNotices();
  // True when the notice service took it; false when there is no session
  // bus or no such service (the caller then shows it another way).
  bool show(const TrayNotice &notice);
  // Closes the notice shown, if any.
  void close();
  std::uint32_t lastId() const { return lastId_; }
  // The icon name and application name sent with each notice.
  void setAppName(const QString &name) { appName_ = name; }

 private:
  std::uint32_t lastId_ = 0;
  QString appName_;
  std::optional<bool> markup_;
};

}  // namespace varelune
