/*
 * Finds how many sample frames a Shorten file's stored WAV header declares. It reads at most the
 * first 64 KiB and checks the "ajkg" magic and a nonzero version byte. The rest is decoded by
 * BitReader's variable-length codes: six ulong header fields, then the first command, which must
 * be VERBATIM. That command's bytes are the WAV header, and framesOfWavHeader divides its data
 * chunk size by the fmt chunk's block align. Any read or parse failure gives -1.
 */
#include "plugins/common/shortenheader.h"

#include <fcntl.h>

#include <cstring>
#include <vector>

#include "platform/base/fd.h"

namespace varelune::plugins {

namespace {

constexpr int kVerbatim = 9;
// Limits both the bytes read from the file and the VERBATIM length accepted.
constexpr std::size_t kMostHeader = 1 << 16;

// The stream's bits, most significant first.
class BitReader {
 public:
  explicit BitReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool bit(unsigned &value) {
    // Past the last bit it reports false rather than reading beyond the buffer.
    if (at_ >= bytes_.size() * 8) return false;
    value = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u;
    ++at_;
    return true;
  }
  // uvar(v, k): v >> k zero bits, a one bit, then the low k bits of v.
  bool uvar(int k, std::uint64_t &value) {
    std::uint64_t high = 0;
    unsigned b = 0;
    for (;;) {
      if (!bit(b)) return false;
      if (b) break;
      // More than 32 leading zeros is refused, which also keeps high << k within 64 bits.
      if (++high > 32) return false;
    }
    std::uint64_t low = 0;
    for (int i = 0; i < k; ++i) {
      if (!bit(b)) return false;
      low = low << 1 | b;
    }
    // Example with k = 2 and bits 0 0 1 1 0: high is 2, low is 2, value is 2 << 2 | 2 = 10.
    value = high << k | low;
    return true;
  }
  // ulong: its bit length as uvar(n, 2), then uvar(v, n).
  bool ulong(std::uint64_t &value) {
    std::uint64_t bits = 0;
    // The length is capped at 32 so the next uvar's shift stays in range.
    return uvar(2, bits) && bits <= 32 && uvar(int(bits), value);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::uint32_t le32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The frames the data chunk of a stored WAV header holds; -1 when unknown.
std::int64_t framesOfWavHeader(const std::vector<std::uint8_t> &h) {
  if (h.size() < 12 || std::memcmp(h.data(), "RIFF", 4) != 0 ||
      std::memcmp(h.data() + 8, "WAVE", 4) != 0)
    return -1;
  int blockAlign = 0;
  for (std::size_t at = 12; at + 8 <= h.size();) {
    const std::uint32_t size = le32(&h[at + 4]);
    if (std::memcmp(&h[at], "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= h.size())
      blockAlign = h[at + 8 + 12] | h[at + 8 + 13] << 8;
    if (std::memcmp(&h[at], "data", 4) == 0) {
      // Example: a data size of 176400 with block align 4 gives 44100 frames.
      if (blockAlign <= 0 || size == 0 || size == 0xFFFFFFFFu) return -1;
      return std::int64_t(size / std::uint32_t(blockAlign));
    }
    // Chunks are padded to an even length, so an odd size skips one more byte.
    at += 8 + std::size_t(size) + (size & 1);
  }
  return -1;
}

}  // namespace

std::int64_t shortenStatedSamples(const std::string &path) {
  const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return -1;
  std::vector<std::uint8_t> bytes(kMostHeader);
  bytes.resize(base::readFull(fd.get(), bytes.data(), bytes.size()));
  if (bytes.size() < 5 || std::memcmp(bytes.data(), "ajkg", 4) != 0 || bytes[4] < 1) return -1;
  // With magic and version dropped, the bit reader starts at the first header field.
  bytes.erase(bytes.begin(), bytes.begin() + 5);
  BitReader bits(std::move(bytes));
  // Type, channels, block size, maxnlpc, nmean, nskip.
  std::uint64_t fields[6] = {};
  for (std::uint64_t &field : fields)
    if (!bits.ulong(field)) return -1;
  // Only a stream with no skipped bytes before its first command is read further.
  if (fields[5] != 0) return -1;
  std::uint64_t command = 0, length = 0;
  if (!bits.uvar(2, command) || command != kVerbatim || !bits.uvar(5, length) ||
      length > kMostHeader)
    return -1;
  std::vector<std::uint8_t> header(length);
  for (std::uint8_t &byte : header) {
    std::uint64_t value = 0;
    // Each header byte is coded with k = 8; a value above 255 cannot be a byte.
    if (!bits.uvar(8, value) || value > 0xFF) return -1;
    byte = std::uint8_t(value);
  }
  return framesOfWavHeader(header);
}

}  // namespace varelune::plugins
