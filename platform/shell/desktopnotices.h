#pragma once

#include "platform/shell/notifyicon.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace varelune {

// Desktop notices over org.freedesktop.Notifications on the session bus.
// A notice is sent with the id of the status notice shown (replaces_id), so
// that it takes its place; a failure is sent as a notice of its own that no
// later notice replaces (NoticeKind). A run with several failures thus
// leaves one short notice per file rather than one long list, which notice
// servers cut to a few lines.
class DesktopNotices {
 public:
  DesktopNotices();
  // True when the notice service took it; false when there is no session
  // bus or no such service (the caller then shows it another way).
  bool show(const TrayNotice &notice);
  // Closes every notice shown, failures included.
  void close();
  // The id the service gave the last notice.
  std::uint32_t lastId() const { return lastId_; }
  // The application name sent with each notice.
  void setAppName(const QString &name) { appName_ = name; }

 private:
  std::uint32_t lastId_ = 0;
  std::uint32_t statusId_ = 0;        // the notice the next one replaces; 0: none
  std::vector<std::uint32_t> shown_;  // every id not closed yet, for close()
  QString appName_;
  std::optional<bool> markup_;
};

}  // namespace varelune
