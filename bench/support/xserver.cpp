/*
 * Runs Xvfb as a child process that PrivateXServer owns. start launches it and reads back the
 * display number it writes, and the destructor kills and reaps it.
 */
#include "bench/support/xserver.h"

#include <QByteArray>

namespace bench {

PrivateXServer::~PrivateXServer() {
  server_.kill();
  server_.waitForFinished();
}

QString PrivateXServer::start() {
  server_.setStandardErrorFile(QProcess::nullDevice());
  server_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x1024x24")});
  if (!server_.waitForStarted()) return {};
  QByteArray number;
  // -displayfd 1 makes Xvfb write its display number to standard output. Reading stops at the
  // first newline, or after 10 s with no data.
  while (!number.contains('\n') && server_.waitForReadyRead(10000))
    number += server_.readAllStandardOutput();
  return number.contains('\n') ? QStringLiteral(":") + QString::fromLatin1(number.trimmed())
                               : QString();
}

}  // namespace bench
