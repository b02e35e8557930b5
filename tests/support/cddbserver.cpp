/*
 * Runs a Python CDDB script as a child process and talks to it over loopback. start launches
 * python3 on port 0 with a record file in a private temporary directory, then waits for a "PORT n"
 * line on its standard output; server(), url() and setMode only reach the script after that.
 * setMode sends a raw HTTP/1.0 control request, and requests() reads back the JSON lines the
 * script recorded, one object per request. stop kills the process, and the destructor calls it.
 */
#include "tests/support/cddbserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include "tests/support/paths.h"

namespace testing_support {
namespace {

// Generous: python3 may take long to start on a loaded machine.
constexpr int kStartTimeoutMs = 120000;
// Bounds the connect and answer waits of a control request, and the wait after killing the process
// in stop.
constexpr int kAnswerTimeoutMs = 60000;

}  // namespace

CddbServer::CddbServer(QString dbFolder, QStringList extraArgs)
    : dbFolder_(std::move(dbFolder)), extraArgs_(std::move(extraArgs)) {}

CddbServer::~CddbServer() {
  stop();
}

// Port 0 lets the script choose a free port and report it. The record file lives in recordDir_, so
// it is deleted along with this object.
bool CddbServer::start() {
  const QString script = sourceDir() + QStringLiteral("/tests/tools/cddb_server.py");
  QStringList args{script,
                   QStringLiteral("--port"),
                   QStringLiteral("0"),
                   QStringLiteral("--db"),
                   dbFolder_,
                   QStringLiteral("--record"),
                   recordDir_.filePath(QStringLiteral("requests.jsonl"))};
  args += extraArgs_;
  // The script's standard error goes straight to the test's standard error, while standard output
  // stays readable here for the port line.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral("python3"), args);
  if (!process_.waitForStarted(kStartTimeoutMs)) {
    error_ = QStringLiteral("python3 did not start: ") + process_.errorString();
    return false;
  }
  QDeadlineTimer deadline(kStartTimeoutMs);
  QByteArray output;
  while (!deadline.hasExpired()) {
    // Waits at most 200 ms at a time, so a script that exits early ends the loop at once instead
    // of after the full deadline.
    if (!process_.canReadLine() && !process_.waitForReadyRead(200)) {
      if (process_.state() != QProcess::Running) break;
      continue;
    }
    // Lines accumulate so that the error below can quote everything the script printed.
    output += process_.readLine();
    if (output.startsWith("PORT ")) {
      // For example, "PORT 40123\n" gives mid(5) = "40123\n", which trims to 40123. Text that does
      // not parse gives 0, and start then returns false.
      port_ = static_cast<quint16>(output.mid(5).trimmed().toUInt());
      return port_ != 0;
    }
  }
  // Reached on timeout or when the process has stopped; the process is killed, so a failed start
  // leaves nothing running.
  error_ = QStringLiteral("no port from the server: ") + QString::fromUtf8(output);
  stop();
  return false;
}

void CddbServer::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(kAnswerTimeoutMs);
}

bool CddbServer::running() const {
  return process_.state() == QProcess::Running;
}

QString CddbServer::server() const {
  return QStringLiteral("127.0.0.1:") + QString::number(port_);
}

QString CddbServer::url(const QString &path) const {
  return QStringLiteral("http://") + server() + path;
}

// For example, setMode("slow", 2.5) sends "GET /control?mode=slow&delay=2.5 HTTP/1.0"; a negative
// delay leaves the parameter out. The answer is read until the server closes the connection or a
// wait times out, and only a status line of 200 counts as success.
bool CddbServer::setMode(const QString &mode, double delaySeconds) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
  if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
  QByteArray request = "GET /control?mode=" + mode.toUtf8();
  if (delaySeconds >= 0) request += "&delay=" + QByteArray::number(delaySeconds);
  request += " HTTP/1.0\r\n\r\n";
  socket.write(request);
  QByteArray answer;
  while (socket.state() == QAbstractSocket::ConnectedState &&
         socket.waitForReadyRead(kAnswerTimeoutMs)) {
    answer += socket.readAll();
  }
  // Picks up any bytes that arrived together with the close, after the loop saw the socket leave
  // the connected state.
  answer += socket.readAll();
  return answer.startsWith("HTTP/1.0 200");
}

// A missing record file gives an empty list. Blank lines are skipped, and a line that is not a
// JSON object becomes an empty object.
QList<QJsonObject> CddbServer::requests() const {
  QList<QJsonObject> list;
  QFile file(recordDir_.filePath(QStringLiteral("requests.jsonl")));
  if (!file.open(QIODevice::ReadOnly)) return list;
  for (const QByteArray &line : file.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) list.append(QJsonDocument::fromJson(line).object());
  }
  return list;
}

QList<QJsonObject> CddbServer::requestsTo(const QString &prefix) const {
  QList<QJsonObject> list;
  for (const QJsonObject &request : requests()) {
    if (request.value(QStringLiteral("path")).toString().startsWith(prefix)) list.append(request);
  }
  return list;
}

// Creates <category> under the database folder if needed and writes the lines as UTF-8, each
// ending in LF. Returns false when the folder or file cannot be made, or when nothing was written.
bool writeXmcdEntry(const QString &dbFolder, const QString &category, const QString &discId,
                    const QStringList &lines) {
  if (!QDir(dbFolder).mkpath(category)) return false;
  QFile file(QDir(dbFolder).filePath(category + u'/' + discId));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write((lines.join(u'\n') + u'\n').toUtf8()) > 0;
}

// Expects "headers" to hold [name, value] pairs. Names are compared ignoring case, and the first
// matching pair wins.
QString recordedHeader(const QJsonObject &request, const QString &name) {
  for (const QJsonValue &pair : request.value(QStringLiteral("headers")).toArray()) {
    const QJsonArray header = pair.toArray();
    if (header.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
      return header.at(1).toString();
    }
  }
  return QString();
}

}  // namespace testing_support
