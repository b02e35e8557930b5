#include "platform/shell/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace varelune {
namespace {

constexpr int kConnectTimeoutMs = 1000;

bool someoneListens(const QString &name) {
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool connected = probe.waitForConnected(kConnectTimeoutMs);
  probe.abort();
  return connected;
}

QString lockPathFor(const QString &name) {
  if (name.contains(QLatin1Char('/'))) return name + QStringLiteral(".lock");
  return QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
}

}  // namespace

QString SingleInstanceGuard::defaultName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/varelune-media-") + QString::number(::getuid()) +
         QStringLiteral(".socket");
}

SingleInstanceGuard::SingleInstanceGuard(const QString &name) {
  // The check and the take-over are one step for every starting instance,
  // so that two started together cannot both win.
  QLockFile lock(lockPathFor(name));
  lock.lock();
  if (someoneListens(name)) {
    another_ = true;
    return;
  }
  QLocalServer::removeServer(name);  // a socket left by a crashed instance
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) server_.reset();
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::holdsName() const {
  return server_ && server_->isListening();
}

}  // namespace varelune
