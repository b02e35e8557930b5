#include "platform/base/leadingtags.h"

#include <sys/stat.h>

#include "platform/base/fd.h"

namespace varelune::base {

namespace {

constexpr std::uint64_t kId3v2HeaderBytes = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;

}  // namespace

std::uint64_t id3v2TagLength(const std::uint8_t *header) {
  if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return 0;
  // Version and revision are never 0xFF; each size byte holds 7 bits.
  if (header[3] == 0xFF || header[4] == 0xFF) return 0;
  std::uint64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (header[i] & 0x80) return 0;
    size = (size << 7) | header[i];
  }
  const bool footer = header[3] >= 4 && (header[5] & kId3v2FooterFlag);
  return kId3v2HeaderBytes + size + (footer ? kId3v2HeaderBytes : 0);
}

std::uint64_t leadingId3v2Length(const ReadAt &readAt, std::uint64_t fileSize) {
  std::uint64_t at = 0;
  std::uint8_t header[kId3v2HeaderBytes];
  while (at + kId3v2HeaderBytes <= fileSize && readAt(at, header, sizeof header)) {
    const std::uint64_t length = id3v2TagLength(header);
    if (length == 0 || length > fileSize - at) break;
    at += length;
  }
  return at;
}

std::uint64_t leadingId3v2Length(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return 0;
  const ReadAt readAt = [fd](std::uint64_t offset, void *buffer, std::size_t count) {
    return readAllAt(fd, offset, buffer, count);
  };
  return leadingId3v2Length(readAt, static_cast<std::uint64_t>(info.st_size));
}

}  // namespace varelune::base
