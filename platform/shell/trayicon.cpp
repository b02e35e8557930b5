/*
 * Shows the program's tray icon with Qt and sends notices to the desktop notice service; once that
 * service has failed, they go to the icon's balloon instead.
 */
#include "platform/shell/trayicon.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace varelune {
namespace {

// An empty name gives the application's window icon. A name with a slash or a leading colon, such
// as ":/tray.png", is loaded as a file or resource. Any other name is a theme name, with the
// window icon as fallback.
QIcon iconFrom(const QString &name) {
  if (name.isEmpty()) return QApplication::windowIcon();
  if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char(':'))) return QIcon(name);
  return QIcon::fromTheme(name, QApplication::windowIcon());
}

QSystemTrayIcon::MessageIcon balloonIcon(NoticeIcon kind) {
  switch (kind) {
    case NoticeIcon::None:
      return QSystemTrayIcon::NoIcon;
    case NoticeIcon::Warning:
      return QSystemTrayIcon::Warning;
    case NoticeIcon::Error:
      return QSystemTrayIcon::Critical;
    case NoticeIcon::Information:
      break;
  }
  // Information and any value outside the enum end here.
  return QSystemTrayIcon::Information;
}

}  // namespace

QtTrayShell::QtTrayShell() = default;
QtTrayShell::~QtTrayShell() = default;

bool QtTrayShell::addIcon(const QString &tip, const QString &icon) {
  // No click handling: no menu, no activated connection.
  icon_ = std::make_unique<QSystemTrayIcon>(iconFrom(icon));
  icon_->setToolTip(tip);
  icon_->show();
  return true;
}

bool QtTrayShell::updateIcon(const QString &tip, const QString &icon) {
  if (!icon_) return false;
  if (!tip.isEmpty()) icon_->setToolTip(tip);
  if (!icon.isEmpty()) icon_->setIcon(iconFrom(icon));
  return true;
}

void QtTrayShell::removeIcon() {
  notices_.close();
  icon_.reset();
}

void QtTrayShell::showNotice(const TrayNotice &notice) {
  if (!noticeServiceMissing_) {
    if (notices_.show(notice)) return;
    noticeServiceMissing_ = true;  // ask the bus once, not before every notice
  }
  // With no icon, a notice that the service could not show is dropped.
  if (icon_) icon_->showMessage(notice.title, notice.message, balloonIcon(notice.icon));
}

void installDesktopTray() {
  // A function-local static, so the pointer handed to setTrayShell stays valid until the program
  // ends.
  static QtTrayShell shell;
  setTrayShell(&shell);
}

}  // namespace varelune
