#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace testing_support {

// The living processes (no zombies) whose command line holds `text`; with
// `parent`, only its children.
QList<qint64> processesNaming(const QString &text, qint64 parent = -1);

// The voluntary context switches (the times it slept) so far of this
// process's thread named `name`; none while there is no such thread.
std::optional<long long> threadSleeps(const char *name);

}  // namespace testing_support
