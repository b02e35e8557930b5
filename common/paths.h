#pragma once

#include <QString>

namespace varelune {

// True when path names an existing entry that is not a folder and not
// hidden (its name does not begin with "."). The name is taken literally.
bool FileFound(const QString &path);
// As FileFound, and false for the empty path.
bool FileExists(const QString &path);
// The path with one trailing "/": unchanged when it ends with one; an empty
// path gives "/".
QString AddBackslash(const QString &path);
// The text after the last "/", at most 256 characters; empty when the path
// holds none or ends with one. A "\" is part of the name.
QString GetFileName(const QString &path);

}  // namespace varelune
