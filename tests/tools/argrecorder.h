#pragma once

// Reads what tests/bin/argrecorder recorded (see argrecorder.cpp).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace testing_support {

inline constexpr const char *kArgRecorderOut = "VARELUNE_ARGRECORDER_OUT";
inline constexpr const char *kArgRecorderStdin = "VARELUNE_ARGRECORDER_STDIN";
inline constexpr const char *kArgRecorderFds = "VARELUNE_ARGRECORDER_FDS";
inline constexpr const char *kArgRecorderCwd = "VARELUNE_ARGRECORDER_CWD";
inline constexpr const char *kArgRecorderSleepMs = "VARELUNE_ARGRECORDER_SLEEP_MS";
inline constexpr const char *kArgRecorderExit = "VARELUNE_ARGRECORDER_EXIT";

// One list per run, argv[0] first; empty when nothing was recorded. A
// damaged record ends the list.
inline QList<QStringList> readRecordedRuns(const QString &path) {
  QFile file(path);
  QList<QStringList> runs;
  if (!file.open(QIODevice::ReadOnly)) return runs;
  const QList<QByteArray> fields = file.readAll().split('\0');
  qsizetype i = 0;
  while (i + 1 < fields.size()) {
    bool ok = false;
    const int count = fields.at(i).toInt(&ok);
    if (!ok || count < 0 || i + 1 + count > fields.size()) break;
    QStringList run;
    for (int k = 0; k < count; ++k) run << QString::fromUtf8(fields.at(i + 1 + k));
    runs << run;
    i += 1 + count;
  }
  return runs;
}

}  // namespace testing_support
