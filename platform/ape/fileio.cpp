/*
 * Reads input files at absolute offsets and writes output through a buffer into a
 * base::PendingFile, which takes the final name only in commit(). create() must come first.
 * write() appends through a 128 KiB buffer, writeAt() flushes before writing at an earlier offset,
 * and commit() flushes what remains and renames through the pending file.
 */
#include "platform/ape/fileio.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varelune::ape {
namespace {

// Small enough to stay in the cache beside the coder's own buffers.
constexpr std::size_t kBufferBytes = 128 << 10;

}  // namespace

// Only regular files are accepted; a directory or device leaves the object closed. The size is
// taken once, at open.
bool InputFile::open(const std::string &path) {
  fd_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_) return false;
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    fd_.reset();
    return false;
  }
  size_ = std::uint64_t(info.st_size);
  return true;
}

bool InputFile::readAt(std::uint64_t offset, void *buffer, std::size_t count) const {
  auto *out = static_cast<std::uint8_t *>(buffer);
  while (count > 0) {
    const ssize_t n = ::pread(fd_.get(), out, count, off_t(offset));
    // An interrupted read is retried; a zero-byte read, at end of file, fails.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += std::uint64_t(n);
    count -= std::size_t(n);
  }
  return true;
}

bool OutputFile::create(const std::string &finalPath, const std::string &input, Replace replace) {
  buffer_.clear();
  written_ = 0;
  replace_ = replace;
  targetExisted_ = false;
  // A target that must not be replaced: refuse at once rather than after the work.
  struct stat info {};
  // lstat means a symlink, even a dangling one, counts as existing. A target that is the input
  // file is refused whatever replace says, and targetExisted_ is set in both cases.
  if ((replace == Replace::Never && ::lstat(finalPath.c_str(), &info) == 0) ||
      base::isSameFile(finalPath, input)) {
    targetExisted_ = true;
    return false;
  }
  if (!file_.create(finalPath)) return false;
  buffer_.reserve(kBufferBytes);
  return true;
}

bool OutputFile::flush() {
  if (!file_.isCreated() || !file_.write(buffer_.data(), buffer_.size())) return false;
  written_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool OutputFile::write(const void *data, std::size_t count) {
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  // The buffer is flushed first when the chunk would overflow it, so output order is kept. A chunk
  // of at least the buffer size then bypasses the buffer and is written directly.
  if (buffer_.size() + count > kBufferBytes && !flush()) return false;
  if (count >= kBufferBytes) {
    if (!file_.write(bytes, count)) return false;
    written_ += count;
    return true;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + count);
  return true;
}

bool OutputFile::writeAt(std::uint64_t offset, const void *data, std::size_t count) {
  return flush() && file_.writeAt(offset, data, count);
}

bool OutputFile::commit() {
  if (flush() && file_.commit(replace_)) return true;
  // Records whether the failure was caused by an existing target.
  targetExisted_ = file_.targetExisted();
  return false;
}

}  // namespace varelune::ape
