/*
 * Reads /proc to find live processes whose command line holds some text, optionally only children
 * of one parent, and to count voluntary context switches of this process's thread with a given
 * name.
 */
#include "tests/support/processes.h"

#include <QDir>
#include <QFile>

#include "tests/support/fixtures.h"

namespace testing_support {

QList<qint64> processesNaming(const QString &text, qint64 parent) {
  QList<qint64> found;
  const QByteArray needle = text.toUtf8();
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // Fields start after the last ')', since the command name may hold spaces or ')': fields[0] is
    // the state, fields[1] the parent pid.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0] == "Z") continue;
    if (parent >= 0 && fields[1].toLongLong() != parent) continue;
    if (readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(needle)) found << pid;
  }
  return found;
}

std::optional<long long> threadSleeps(const char *name) {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
    // The first thread with that name decides; an unreadable status gives none even if another
    // thread has the name.
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
    QFile status(tasks.filePath(tid + QStringLiteral("/status")));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("voluntary_ctxt_switches:"))
        return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
  }
  return std::nullopt;
}

}  // namespace testing_support
