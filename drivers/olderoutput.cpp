#include "drivers/olderoutput.h"

#include "platform/base/exitcleanup.h"
#include "platform/base/pendingfile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace varelune::drivers {

OlderOutput::OlderOutput(const QString &path) : path_(QFile::encodeName(path)) {
  struct stat info {};
  if (::lstat(path_.constData(), &info) == 0 && S_ISREG(info.st_mode))
    before_ = {info.st_dev, info.st_ino};
}

void OlderOutput::setAside() {
  if (!before_ || !aside_.isEmpty()) return;
  QByteArray hidden = QFile::encodeName(QFileInfo(QFile::decodeName(path_)).path()) + "/.vl-XXXXXX";
  // Blocked so that neither the place kept for it nor the older file is
  // ever unprotected.
  const base::FatalSignalsBlocked blocked;
  const int fd = ::mkstemp(hidden.data());
  if (fd < 0) return;
  ::close(fd);
  if (::rename(path_.constData(), hidden.constData()) != 0) {
    ::unlink(hidden.constData());
    return;
  }
  aside_ = hidden;
  // The program ending meanwhile puts it back.
  slot_ = base::protectSetAside(hidden.toStdString(), path_.toStdString());
}

void OlderOutput::settle() {
  if (aside_.isEmpty()) return;
  // Blocked: the program ending meanwhile must find it aside or back.
  const base::FatalSignalsBlocked blocked;
  base::releaseSetAside(slot_);
  const QByteArray aside = std::exchange(aside_, QByteArray());
  // A hard link never replaces a file.
  if (::link(aside.constData(), path_.constData()) == 0) {
    ::unlink(aside.constData());
    return;
  }
  if (errno == EEXIST || ::access(path_.constData(), F_OK) == 0)
    ::unlink(aside.constData());  // a new output has the name
  else
    ::rename(aside.constData(), path_.constData());  // no hard links here
}

bool OlderOutput::isNew() const {
  struct stat info {};
  if (::lstat(path_.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return !(before_ && before_->first == info.st_dev && before_->second == info.st_ino);
}

void OlderOutput::removeNew() const {
  if (isNew()) ::unlink(path_.constData());
}

}  // namespace varelune::drivers
