#include "tests/support/processes.h"

#include <QDir>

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
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0] == "Z") continue;
    if (parent >= 0 && fields[1].toLongLong() != parent) continue;
    if (readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(needle)) found << pid;
  }
  return found;
}

}  // namespace testing_support
