/*
 * Thin POSIX helpers: UniqueFd closes the descriptor it holds, and four loops repeat read, pread,
 * write or pwrite until the whole count is done, retrying EINTR rather than reporting it.
 */
#include "platform/base/fd.h"

#include <unistd.h>
#include <cerrno>

namespace varelune::base {

bool UniqueFd::reset(int fd) {
  bool ok = true;
  // Resetting to the descriptor already held keeps it open instead of closing what is being taken.
  if (fd_ >= 0 && fd_ != fd) ok = ::close(fd_) == 0;
  fd_ = fd;
  return ok;
}

std::size_t readFull(int fd, void *buffer, std::size_t size, bool *failed) {
  auto *bytes = static_cast<unsigned char *>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, bytes + done, size - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      // End of file gives a short count and leaves failed untouched.
      break;
    } else if (errno != EINTR) {
      if (failed) *failed = true;
      break;
    }
  }
  return done;
}

bool readAllAt(int fd, std::uint64_t offset, void *buffer, std::size_t size) {
  auto *bytes = static_cast<unsigned char *>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 from pread means the file ends before offset + size.
    if (got <= 0) return false;
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const void *data, std::size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool writeAllAt(int fd, std::uint64_t offset, const void *data, std::size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(data);
  while (size > 0) {
    const ssize_t done = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    // The offset advances with the data, so a short pwrite continues where it stopped.
    offset += static_cast<std::uint64_t>(done);
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace varelune::base
