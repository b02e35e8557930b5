#pragma once

#include <QList>
#include <QString>

namespace testing_support {

// The living processes (no zombies) whose command line holds `text`; with
// `parent`, only its children.
QList<qint64> processesNaming(const QString &text, qint64 parent = -1);

}  // namespace testing_support
