#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/pendingfile.h"

namespace varelune::ape {

// A file opened for reading; closed with the object.
class InputFile {
 public:
  bool open(const std::string &path);
  bool isOpen() const { return fd_.valid(); }
  std::uint64_t size() const { return size_; }
  // Reads exactly count bytes at offset; false on an error or a short file.
  bool readAt(std::uint64_t offset, void *buffer, std::size_t count) const;

 private:
  base::UniqueFd fd_;
  std::uint64_t size_ = 0;
};

// The output of an operation, written under a temporary name in the target's
// folder and renamed to the target only by commit(): a failed or stopped
// operation leaves nothing behind, and an existing file is never replaced.
class OutputFile {
 public:
  bool create(const std::string &finalPath);
  bool write(const void *data, std::size_t count);
  // Writes at an absolute offset (after flushing what is buffered).
  bool writeAt(std::uint64_t offset, const void *data, std::size_t count);
  std::uint64_t position() const { return written_ + buffer_.size(); }
  // Flushes, closes and renames; false when any step failed or the target
  // appeared meanwhile. create() refuses an existing target before any work.
  bool commit();
  // Why create() or commit() failed: true when the target exists.
  bool targetExisted() const { return targetExisted_; }

 private:
  bool flush();

  base::PendingFile file_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  bool targetExisted_ = false;
};

}  // namespace varelune::ape
