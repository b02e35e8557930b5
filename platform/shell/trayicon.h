#pragma once

#include "platform/shell/desktopnotices.h"
#include "platform/shell/notifyicon.h"

#include <memory>

class QSystemTrayIcon;

namespace varelune {

// The real tray: a QSystemTrayIcon without click handling; notices go to
// the desktop's notice service and, where there is none, to the icon's own
// balloon.
class QtTrayShell : public TrayShell {
 public:
  QtTrayShell();
  ~QtTrayShell() override;
  bool addIcon(const QString &tip, const QString &icon) override;
  bool updateIcon(const QString &tip, const QString &icon) override;
  void removeIcon() override;
  void showNotice(const TrayNotice &notice) override;

  QSystemTrayIcon *icon() const { return icon_.get(); }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
  DesktopNotices notices_;
  bool noticeServiceMissing_ = false;
};

// Creates the program's one QtTrayShell and installs it with setTrayShell.
// Call once after the QApplication exists.
void installDesktopTray();

}  // namespace varelune
