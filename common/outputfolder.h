#pragma once

#include <QString>

namespace varelune {

// True when the path names a folder; an empty path names none.
bool isFolder(const QString &path);

// The output folder of a run, as both windows make it: a missing folder is
// made, one level (its parent must be there); true when it is a folder
// afterwards. A file of that name is left as it is.
bool makeOutputFolder(const QString &folder);

}  // namespace varelune
