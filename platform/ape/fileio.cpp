#include "platform/ape/fileio.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varelune::ape {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

bool writeAll(int fd, const std::uint8_t *data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= std::size_t(n);
  }
  return true;
}

std::string baseNameOf(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string folderOf(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::string &path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = std::uint64_t(info.st_size);
  return true;
}

bool InputFile::readAt(std::uint64_t offset, void *buffer, std::size_t count) const {
  auto *out = static_cast<std::uint8_t *>(buffer);
  while (count > 0) {
    const ssize_t n = ::pread(fd_, out, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += std::uint64_t(n);
    count -= std::size_t(n);
  }
  return true;
}

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::create(const std::string &finalPath) {
  finalPath_ = finalPath;
  std::string pattern = folderOf(finalPath) + "/." + baseNameOf(finalPath) + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temporaryPath_ = pattern;
  // mkstemp makes the file 0600; give it the permissions a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  buffer_.reserve(kBufferBytes);
  return true;
}

bool OutputFile::flush() {
  if (failed_ || fd_ < 0) return false;
  if (!buffer_.empty()) {
    if (!writeAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    written_ += buffer_.size();
    buffer_.clear();
  }
  return !failed_;
}

bool OutputFile::write(const void *data, std::size_t count) {
  if (failed_ || fd_ < 0) return false;
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  if (buffer_.size() + count > kBufferBytes && !flush()) return false;
  if (count >= kBufferBytes) {
    if (!writeAll(fd_, bytes, count)) failed_ = true;
    written_ += count;
    return !failed_;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + count);
  return true;
}

bool OutputFile::writeAt(std::uint64_t offset, const void *data, std::size_t count) {
  if (!flush()) return false;
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  while (count > 0) {
    const ssize_t n = ::pwrite(fd_, bytes, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed_ = true, false;
    bytes += n;
    offset += std::uint64_t(n);
    count -= std::size_t(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (!flush()) return false;
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    fd_ = -1;
    failed_ = true;
    return false;
  }
  fd_ = -1;
  if (::renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, finalPath_.c_str(),
                  RENAME_NOREPLACE) == 0) {
    temporaryPath_.clear();
    return true;
  }
  if (errno == EEXIST) {
    targetExisted_ = true;
    return false;
  }
  // File systems without the no-replace rename: a hard link fails on an
  // existing target just the same.
  if (::link(temporaryPath_.c_str(), finalPath_.c_str()) == 0) return true;
  targetExisted_ = errno == EEXIST;
  return false;
}

void OutputFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

}  // namespace varelune::ape
