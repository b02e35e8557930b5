#pragma once

// A virtual X screen of a test's own (Xvfb on the first free display), and
// what it shows.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include "tests/support/fixtures.h"

namespace testing_support {

class VirtualScreen {
 public:
  VirtualScreen() {
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1024x768x24")});
    if (!server_.waitForStarted(30000)) return;
    QElapsedTimer waited;
    waited.start();
    while (!server_.canReadLine() && server_.state() == QProcess::Running &&
           waited.elapsed() < 120000)
      server_.waitForReadyRead(1000);
    if (server_.canReadLine()) name_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
  }
  ~VirtualScreen() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(10000);
  }
  VirtualScreen(const VirtualScreen &) = delete;
  VirtualScreen &operator=(const VirtualScreen &) = delete;

  QString name() const { return name_; }  // empty when it did not start

  // True once a window of Media's is mapped on the screen.
  bool showsMedia() const {
    const testing_support::ProcessOutput tree = testing_support::run(
        QStringLiteral("xwininfo"),
        {QStringLiteral("-display"), name_, QStringLiteral("-root"), QStringLiteral("-tree")});
    return tree.out.contains(R"(("Media" "Media"))");
  }

 private:
  QProcess server_;
  QString name_;
};

}  // namespace testing_support
