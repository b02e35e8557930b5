#include "platform/shell/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A plain Unix socket, as a local server would use: the guard is made before
// the window shows, and the network library costs more to load than it does.
namespace varelune {
namespace {

QString pathFor(const QString &name) {
  if (name.contains(QLatin1Char('/'))) return name;
  return QDir::tempPath() + QLatin1Char('/') + name;
}

// False when the path does not fit a socket address.
bool addressOf(const QByteArray &path, sockaddr_un &address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  return true;
}

bool someoneListens(const sockaddr_un &address) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return false;
  const int result = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  // A full queue is a listener that is busy, still a running instance.
  const bool listening = result == 0 || errno == EAGAIN;
  ::close(probe);
  return listening;
}

// Held while one starting instance checks and takes the name, so that two
// started together cannot both win; the system drops it if the holder dies.
class CheckLock {
 public:
  explicit CheckLock(const QByteArray &path)
      : fd_(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
      }
  }
  ~CheckLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  CheckLock(const CheckLock &) = delete;
  CheckLock &operator=(const CheckLock &) = delete;

 private:
  int fd_;
};

}  // namespace

QString SingleInstanceGuard::defaultName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/varelune-media-") + QString::number(::getuid()) +
         QStringLiteral(".socket");
}

SingleInstanceGuard::SingleInstanceGuard(const QString &name) {
  const QByteArray path = QFile::encodeName(pathFor(name));
  sockaddr_un address;
  if (!addressOf(path, address)) return;
  const CheckLock lock(path + ".lock");
  if (someoneListens(address)) {
    another_ = true;
    return;
  }
  // A socket left by a crashed instance answers nobody: it goes. Anything
  // else of that name is not ours and stays; the name is then not held.
  struct stat existing;
  if (::lstat(path.constData(), &existing) == 0 && S_ISSOCK(existing.st_mode))
    ::unlink(path.constData());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  // Only this user may connect; nobody can before listen, so the mode is
  // set in between.
  if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
    ::close(fd);
    return;
  }
  if (::chmod(path.constData(), 0600) < 0 || ::listen(fd, SOMAXCONN) < 0) {
    ::close(fd);
    ::unlink(path.constData());
    return;
  }
  listener_ = fd;
  path_ = path;
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (listener_ < 0) return;
  ::close(listener_);
  ::unlink(path_.constData());
}

bool SingleInstanceGuard::holdsName() const {
  return listener_ >= 0;
}

}  // namespace varelune
