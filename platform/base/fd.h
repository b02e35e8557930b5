#pragma once

#include <cstddef>
#include <cstdint>

namespace varelune::base {

// Owns one file descriptor and closes it with the object.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
  UniqueFd &operator=(UniqueFd &&other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd &) = delete;
  UniqueFd &operator=(const UniqueFd &) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the held descriptor (if any) and takes `fd`; false when close failed.
  bool reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Reads until `size` bytes or the end, retrying interrupted reads; returns
// the count. `failed` is set on a read error.
std::size_t readFull(int fd, void *buffer, std::size_t size, bool *failed = nullptr);

// Reads exactly `size` bytes at `offset`; false on an error or a short file.
bool readAllAt(int fd, std::uint64_t offset, void *buffer, std::size_t size);

// Writes the whole buffer, retrying short and interrupted writes; false on an error.
bool writeAll(int fd, const void *data, std::size_t size);

// Writes the whole buffer at `offset`; false on an error.
bool writeAllAt(int fd, std::uint64_t offset, const void *data, std::size_t size);

}  // namespace varelune::base
