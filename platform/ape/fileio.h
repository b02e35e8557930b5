#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varelune::ape {

// A file opened for reading; closed with the object.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  bool open(const std::string &path);
  bool isOpen() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  // Reads exactly count bytes at offset; false on an error or a short file.
  bool readAt(std::uint64_t offset, void *buffer, std::size_t count) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The output of an operation, written under a temporary name in the target's
// folder and renamed to the target only by commit(): a failed or stopped
// operation leaves nothing behind, and an existing file is never replaced.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  bool create(const std::string &finalPath);
  bool write(const void *data, std::size_t count);
  // Writes at an absolute offset (after flushing what is buffered).
  bool writeAt(std::uint64_t offset, const void *data, std::size_t count);
  std::uint64_t position() const { return written_ + buffer_.size(); }
  // Flushes, closes and renames; false when any step failed or the target
  // appeared meanwhile.
  bool commit();
  // Why commit() failed: true when the target exists.
  bool targetExisted() const { return targetExisted_; }

 private:
  bool flush();
  void discard();

  int fd_ = -1;
  std::string finalPath_;
  std::string temporaryPath_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
  bool targetExisted_ = false;
};

// The folder part of a path ("." when it has none).
std::string folderOf(const std::string &path);

}  // namespace varelune::ape
