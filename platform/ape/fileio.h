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
// operation leaves nothing behind. An existing file of the target's name is
// never replaced with Replace::Never; with Replace::Allowed it stays under
// its name until the commit renames the whole new file over it.
class OutputFile {
 public:
  using Replace = base::PendingFile::Replace;
  // `input`: the file the operation reads, which is never replaced.
  bool create(const std::string &finalPath, const std::string &input,
              Replace replace = Replace::Never);
  bool write(const void *data, std::size_t count);
  // Writes at an absolute offset (after flushing what is buffered).
  bool writeAt(std::uint64_t offset, const void *data, std::size_t count);
  std::uint64_t position() const { return written_ + buffer_.size(); }
  // Flushes, closes and renames; false when any step failed or, with
  // Replace::Never, the target appeared meanwhile (create() refuses an
  // existing one before any work).
  bool commit();
  // Why create() or commit() failed: true when the target exists.
  bool targetExisted() const { return targetExisted_; }

 private:
  bool flush();

  base::PendingFile file_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  Replace replace_ = Replace::Never;
  bool targetExisted_ = false;
};

}  // namespace varelune::ape
