/*
 * Carries one commit decision from a parent program to an encoder it starts, over a pipe. On the
 * parent side, CommitToken creates the pipe, keeps the write end once the child has its copy of
 * the read end, and either writes the byte 'C' or closes the pipe. On the encoder side,
 * startCommitWatch takes the descriptor from the environment and starts a detached thread that
 * records the byte or the close in one shared Watch. keepIfCommitted waits on that state before
 * any output is kept.
 */
#include "platform/base/committoken.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace varelune::base {

namespace {

void closeFd(int &fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

CommitToken::CommitToken(CommitToken &&other) noexcept
    : writeFd_(other.writeFd_), childFd_(other.childFd_), allowed_(other.allowed_) {
  // A moved-from token holds no descriptor, so its destructor closes nothing.
  other.writeFd_ = other.childFd_ = -1;
  other.allowed_ = false;
}

CommitToken &CommitToken::operator=(CommitToken &&other) noexcept {
  if (this != &other) {
    abandon();
    writeFd_ = other.writeFd_;
    childFd_ = other.childFd_;
    allowed_ = other.allowed_;
    other.writeFd_ = other.childFd_ = -1;
    other.allowed_ = false;
  }
  return *this;
}

int CommitToken::open() {
  abandon();
  int ends[2];
  // Close-on-exec keeps both ends from leaking into other exec'd programs.
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  childFd_ = ends[0];
  writeFd_ = ends[1];
  return childFd_;
}

void CommitToken::closeChildEnd() {
  closeFd(childFd_);
}

void CommitToken::allow() {
  if (writeFd_ < 0 || allowed_) return;
  const char token = 'C';
  ssize_t written;
  do {
    written = ::write(writeFd_, &token, 1);
  } while (written < 0 && errno == EINTR);
  // A failed write leaves allowed_ false, so a later call tries again.
  allowed_ = written == 1;
}

void CommitToken::abandon() {
  closeFd(childFd_);
  closeFd(writeFd_);
  allowed_ = false;
}

std::string commitTokenEnvironmentEntry() {
  return std::string(kCommitFdVariable) + "=" + std::to_string(kCommitFd);
}

namespace {

struct Watch {
  std::mutex mutex;
  std::condition_variable changed;
  bool watched = false;
  bool tokenSeen = false;
  bool closed = false;
  bool kept = false;
};

Watch &watch() {
  static auto *only = new Watch;  // outlives the detached thread
  return *only;
}

void watchPipe(int fd, std::function<void()> onAbandon) {
  Watch &w = watch();
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) {
      std::lock_guard lock(w.mutex);
      if (byte == 'C') w.tokenSeen = true;
      w.changed.notify_all();
      continue;
    }
    // Reached on end of file or on a read error; either one counts as the pipe closing.
    bool abandon = false;
    {
      std::lock_guard lock(w.mutex);
      w.closed = true;
      // keepIfCommitted sets kept under this same mutex, so a keep that has already happened
      // suppresses onAbandon.
      abandon = !w.kept;
      w.changed.notify_all();
    }
    ::close(fd);
    if (abandon && onAbandon) onAbandon();
    return;
  }
}

}  // namespace

void startCommitWatch(std::function<void()> onAbandon) {
  Watch &w = watch();
  {
    std::lock_guard lock(w.mutex);
    if (w.watched) return;
  }
  const char *value = std::getenv(kCommitFdVariable);
  if (!value) return;
  char *end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  ::unsetenv(kCommitFdVariable);
  // F_GETFD fails when no such descriptor is open. The variable has already been removed in either
  // case.
  if (end == value || *end != '\0' || fd < 0 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) {
    // A token promised but not there: nothing can ever allow a commit.
    std::lock_guard lock(w.mutex);
    w.watched = w.closed = true;
    return;
  }
  // The real program below must not hold it.
  ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  {
    std::lock_guard lock(w.mutex);
    w.watched = true;
  }
  std::thread(watchPipe, static_cast<int>(fd), std::move(onAbandon)).detach();
}

bool commitWatched() {
  Watch &w = watch();
  std::lock_guard lock(w.mutex);
  return w.watched;
}

bool keepIfCommitted(const std::function<bool()> &keep) {
  Watch &w = watch();
  std::unique_lock lock(w.mutex);
  if (!w.watched) {
    lock.unlock();
    return keep();
  }
  w.changed.wait(lock, [&] { return w.tokenSeen || w.closed; });
  // A close wins even if 'C' arrived first.
  if (w.closed) return false;
  const bool ok = keep();
  // keep ran with the mutex held, so the watch thread cannot record a close between the keep and
  // this flag.
  if (ok) w.kept = true;
  return ok;
}

}  // namespace varelune::base
