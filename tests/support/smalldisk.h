#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

namespace testing_support {

// Moves this process into a mount namespace of its own, so that what it
// mounts is seen by it and the programs it starts only, and goes with it.
// Only a process of one thread can move: call it from a static initializer
// of the test program (`const bool x = enterPrivateMounts();`).
inline bool enterPrivateMounts() {
  static const bool entered = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

// A real file system of `bytes` (a tmpfs) on `folder` for the life of the
// object, where the test program entered its own mounts. A write that does
// not fit fails with ENOSPC, as on a full disk.
class SmallDisk {
 public:
  SmallDisk(const QString &folder, qint64 bytes) : folder_(folder) {
    if (!enterPrivateMounts()) {
      why_ = QStringLiteral("no mount namespace of its own (needs root)");
      return;
    }
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (!QDir().mkpath(folder) || ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                          options.constData()) != 0) {
      why_ =
          QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  bool mounted() const { return mounted_; }
  // Why it is not mounted, for the skip.
  const QString &why() const { return why_; }

 private:
  QString folder_;
  QString why_;
  bool mounted_ = false;
};

}  // namespace testing_support
