#include "platform/shell/desktopnotices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace varelune {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kReplyTimeoutMs = 2000;

QString iconName(NoticeIcon kind) {
  switch (kind) {
    case NoticeIcon::Warning:
      return QStringLiteral("dialog-warning");
    case NoticeIcon::Error:
      return QStringLiteral("dialog-error");
    case NoticeIcon::None:
      return QString();
    case NoticeIcon::Information:
      break;
  }
  return QStringLiteral("dialog-information");
}

bool readsMarkup(QDBusConnection &bus) {
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("GetCapabilities"));
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
}

}  // namespace

DesktopNotices::DesktopNotices() : appName_(QStringLiteral("Varelune 2005")) {}

bool DesktopNotices::show(const TrayNotice &notice) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // A service that reads markup must show a file name with "<" or "&" in
  // it as it is.
  if (!markup_) markup_ = readsMarkup(bus);
  const QString body = *markup_ ? notice.message.toHtmlEscaped() : notice.message;
  call << appName_ << lastId_ << iconName(notice.icon) << notice.title << body << QStringList()
       << QVariantMap() << -1;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  lastId_ = reply.arguments().constFirst().toUInt();
  return true;
}

void DesktopNotices::close() {
  if (lastId_ == 0) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << lastId_;
  bus.call(call, QDBus::Block, kReplyTimeoutMs);
  lastId_ = 0;
}

}  // namespace varelune
