/*
 * Sends desktop notices through the freedesktop Notifications service, using blocking session-bus
 * calls that wait at most two seconds. show() learns once whether the service reads markup, sends
 * Notify with the status id to replace, and records the id it gets back. close() clears its state
 * before asking the service to close each recorded notice.
 */
#include "platform/shell/desktopnotices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace varelune {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kReplyTimeoutMs = 2000;

// None gives an empty icon name; Information falls through to dialog-information.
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
  // An error reply, a timeout included, or a reply with no arguments counts as no markup, so
  // messages are then sent unescaped.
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
  // With markup, "a<b & c" is sent as "a&lt;b &amp; c", which the server shows as it was written.
  const QString body = *markup_ ? notice.message.toHtmlEscaped() : notice.message;
  call << appName_ << statusId_ << iconName(notice.icon) << notice.title << body << QStringList()
       << QVariantMap() << -1;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  lastId_ = reply.arguments().constFirst().toUInt();
  // A failure keeps the place it took: the next notice opens one of its own.
  statusId_ = notice.kind == NoticeKind::Status ? lastId_ : 0;
  // A reused id, as when a status replaces the one before it, is recorded once, so close() closes
  // each notice once.
  if (std::find(shown_.begin(), shown_.end(), lastId_) == shown_.end()) shown_.push_back(lastId_);
  return true;
}

void DesktopNotices::close() {
  // The ids are taken before any bus call, so the state is cleared even when the bus is gone.
  const std::vector<std::uint32_t> ids = std::exchange(shown_, {});
  lastId_ = 0;
  statusId_ = 0;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  for (const std::uint32_t id : ids) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    bus.call(call, QDBus::Block, kReplyTimeoutMs);
  }
}

}  // namespace varelune
