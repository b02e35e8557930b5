/*
 * Records the device and inode of a regular file at a path, then tells a later file apart from it;
 * lstat keeps a symbolic link from counting.
 */
#include "drivers/olderoutput.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace varelune::drivers {

OlderOutput::OlderOutput(const QString &path) : path_(QFile::encodeName(path)) {
  struct stat info {};
  if (::lstat(path_.constData(), &info) == 0 && S_ISREG(info.st_mode))
    before_ = {info.st_dev, info.st_ino};
}

bool OlderOutput::isNew() const {
  struct stat info {};
  if (::lstat(path_.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // New when nothing was there before, or a rename replaced the inode.
  return !(before_ && before_->first == info.st_dev && before_->second == info.st_ino);
}

void OlderOutput::removeNew() const {
  if (isNew()) ::unlink(path_.constData());
}

}  // namespace varelune::drivers
