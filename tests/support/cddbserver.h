#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// The loopback CDDB server of tests/tools/cddb_server.py, one per fixture:
// started on a free port, answering from dbFolder (<category>/<discid> xmcd
// files), recording every request.
class CddbServer {
 public:
  explicit CddbServer(QString dbFolder, QStringList extraArgs = {});
  ~CddbServer();
  CddbServer(const CddbServer &) = delete;
  CddbServer &operator=(const CddbServer &) = delete;

  // Starts the server and reads its port; false with error() on failure.
  bool start();
  void stop();
  bool running() const;

  quint16 port() const { return port_; }
  // "127.0.0.1:<port>", the form the control's server setting takes.
  QString server() const;
  QString url(const QString &path) const;
  QString error() const { return error_; }

  // Switches the fault mode (see the script) by a control request.
  bool setMode(const QString &mode, double delaySeconds = -1);
  // Every request so far (the control requests included), oldest first.
  QList<QJsonObject> requests() const;
  // The requests whose path begins with prefix.
  QList<QJsonObject> requestsTo(const QString &prefix) const;

 private:
  QString dbFolder_;
  QStringList extraArgs_;
  QTemporaryDir recordDir_;
  QProcess process_;
  quint16 port_ = 0;
  QString error_;
};

// Writes an xmcd entry (lines joined by LF) to <db>/<category>/<discid>.
bool writeXmcdEntry(const QString &dbFolder, const QString &category, const QString &discId,
                    const QStringList &lines);

// A header value of a recorded request ("" when absent).
QString recordedHeader(const QJsonObject &request, const QString &name);

}  // namespace testing_support
