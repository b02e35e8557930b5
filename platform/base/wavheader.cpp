/*
 * Builds and reads RIFF/WAVE headers, all fields little-endian. makeWavHeader lays out the plain
 * 44-byte or the extensible 68-byte form and writes the all-ones "unknown" value when a size will
 * not fit. readWavHeader walks the chunks through a WavReader until the data chunk. It counts
 * every byte consumed, so the reported data offset is exact even on a pipe. The descriptor
 * overload wraps readFull and reports a read error apart from a malformed header.
 */
#include "platform/base/wavheader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/fd.h"

namespace varelune::base {

namespace {

// Low byte first; bits above 16 are dropped.
void put16(std::uint8_t *at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t *at, std::uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

std::uint32_t get16(const std::uint8_t *at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

std::uint32_t get32(const std::uint8_t *at) {
  return get16(at) | get16(at + 2) << 16;
}

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr std::size_t kPlainHeader = 44;
constexpr std::size_t kExtensibleHeader = 68;
// The sub-format GUID after its first two bytes (the format tag).
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

using Info = Result<WavInfo>;

Info fail(WavError code, std::string message) {
  return Info::failure(code, std::move(message));
}

// Counts what is read so the caller learns where the samples begin.
class Counted {
 public:
  // Holds the reader by reference, so it must not outlive the caller's reader.
  explicit Counted(const WavReader &read) : read_(read) {}
  bool exact(void *buffer, std::size_t size) {
    const std::size_t got = read_(buffer, size);
    // Short reads are counted too, though the caller fails on them.
    offset_ += got;
    return got == size;
  }
  bool skip(std::uint64_t count) {
    std::uint8_t scratch[4096];
    while (count > 0) {
      // Skips by reading in 4096-byte pieces, since a pipe cannot seek.
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
      if (!exact(scratch, want)) return false;
      count -= want;
    }
    return true;
  }
  std::uint64_t offset() const { return offset_; }

 private:
  const WavReader &read_;
  std::uint64_t offset_ = 0;
};

Info parseFormat(const std::vector<std::uint8_t> &chunk) {
  // Sixteen bytes carry the tag, channels, rate, byte rate, block align and bits.
  if (chunk.size() < 16) return fail(kWavBadFormat, "WAV fmt chunk is too short");
  WavInfo info;
  info.format.formatTag = static_cast<std::uint16_t>(get16(&chunk[0]));
  info.format.channels = static_cast<int>(get16(&chunk[2]));
  info.format.rate = get32(&chunk[4]);
  // Taken as stated rather than computed, so the caller can compare it with channels and bits.
  info.blockAlign = static_cast<int>(get16(&chunk[12]));
  info.format.bits = static_cast<int>(get16(&chunk[14]));
  if (info.format.formatTag == kWavFormatExtensible) {
    // The extensible fields run from offset 20 through the sub-format GUID, which ends at byte 40.
    if (chunk.size() < 40) return fail(kWavBadFormat, "WAV extensible fmt chunk is too short");
    info.extensible = true;
    info.format.channelMask = get32(&chunk[20]);
    // Another GUID family is no format we know: report its tag as 0.
    const bool known = std::memcmp(&chunk[26], kGuidTail, sizeof kGuidTail) == 0;
    info.format.formatTag = known ? static_cast<std::uint16_t>(get16(&chunk[24])) : 0;
  }
  return Info::of(info);
}

}  // namespace

std::uint32_t defaultChannelMask(int channels) {
  // Mono, stereo, 2.1, quad, 5.0, 5.1, 6.1, 7.1.
  static constexpr std::uint32_t kMasks[] = {0x4, 0x3, 0xB, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  // Channel counts outside 1..8 give 0.
  return channels >= 1 && channels <= 8 ? kMasks[channels - 1] : 0;
}

bool needsExtensibleHeader(const WavFormat &format) {
  return format.channels > 2 || format.bits > 16;
}

std::size_t wavHeaderSize(const WavFormat &format, WavHeaderForm form) {
  // Plain is always 44 bytes, even for a format that needs the extensible form.
  return form == WavHeaderForm::Auto && needsExtensibleHeader(format) ? kExtensibleHeader
                                                                      : kPlainHeader;
}

std::size_t wavDataSizeOffset(const WavFormat &format, WavHeaderForm form) {
  // The data size is the header's last four bytes: offset 40 plain, 64 extensible.
  return wavHeaderSize(format, form) - 4;
}

std::vector<std::uint8_t> makeWavHeader(const WavFormat &format, std::uint64_t dataBytes,
                                        WavHeaderForm form) {
  const bool extensible = wavHeaderSize(format, form) == kExtensibleHeader;
  const std::size_t size = extensible ? kExtensibleHeader : kPlainHeader;
  std::vector<std::uint8_t> header(size, 0);
  std::uint8_t *h = header.data();
  // Plain, 1001 data bytes: 44 - 8 + 1001 + 1 = 1038. For kWavUnknownLength this sum wraps, but
  // fits checks dataBytes first.
  const std::uint64_t riff = size - 8 + dataBytes + (dataBytes & 1);
  // When riff fits in 32 bits, dataBytes, being smaller, fits too.
  const bool fits = dataBytes != kWavUnknownLength && riff < kUnknownSize;
  const auto blockAlign = static_cast<std::uint32_t>(format.blockAlign());
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, fits ? static_cast<std::uint32_t>(riff) : kUnknownSize);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, extensible ? 40 : 16);
  put16(h + 20, extensible ? kWavFormatExtensible : format.formatTag);
  put16(h + 22, static_cast<std::uint32_t>(format.channels));
  put32(h + 24, format.rate);
  // Byte rate: 44100 Hz × 4-byte frames = 176400.
  put32(h + 28, format.rate * blockAlign);
  put16(h + 32, blockAlign);
  // The extensible form states the container size here, the valid bits below.
  put16(h + 34, static_cast<std::uint32_t>(extensible ? (format.bits + 7) / 8 * 8 : format.bits));
  std::uint8_t *data = h + 36;
  if (extensible) {
    // cbSize: the 22 extension bytes from 38 to 60.
    put16(h + 36, 22);
    put16(h + 38, static_cast<std::uint32_t>(format.bits));  // valid bits
    put32(h + 40,
          format.channelMask != 0 ? format.channelMask : defaultChannelMask(format.channels));
    put16(h + 44, format.formatTag);
    std::memcpy(h + 46, kGuidTail, sizeof kGuidTail);
    // The data chunk then starts after the 24-byte extension.
    data = h + 60;
  }
  std::memcpy(data, "data", 4);
  put32(data + 4, fits ? static_cast<std::uint32_t>(dataBytes) : kUnknownSize);
  return header;
}

Result<WavInfo> readWavHeader(const WavReader &read) {
  Counted in(read);
  std::uint8_t riff[12];
  // Read directly rather than through the counter, so offset starts at 12 for these bytes.
  const std::size_t got = read(riff, sizeof riff);
  if (got == 0) return fail(kWavNoInput, "no input: expected a WAV file");
  // Compares only the bytes received: a 2-byte "RI" counts as a truncated RIFF, while "XY" is not
  // a WAV.
  const bool riffSoFar = std::memcmp(riff, "RIFF", std::min<std::size_t>(got, 4)) == 0;
  if (got < sizeof riff && riffSoFar) return fail(kWavTruncated, "truncated WAV header");
  if (!riffSoFar || got < sizeof riff || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return fail(kWavNotWav, "input is not a WAV file (no RIFF/WAVE header)");
  std::uint64_t offset = sizeof riff;

  bool haveFormat = false;
  WavInfo info;
  for (;;) {
    std::uint8_t chunkHeader[8];
    if (!in.exact(chunkHeader, 8)) return fail(kWavTruncated, "truncated WAV header");
    const std::uint32_t size = get32(chunkHeader + 4);
    if (std::memcmp(chunkHeader, "data", 4) == 0) {
      if (!haveFormat) return fail(kWavBadFormat, "WAV data chunk comes before its fmt chunk");
      info.lengthKnown = size != kUnknownSize;
      info.dataBytes = info.lengthKnown ? size : 0;
      // 12 bytes + fmt chunk header and body + data chunk header: for a plain header, 12 + 24 + 8
      // = 44.
      info.dataOffset = offset + in.offset();
      return Info::of(info);
    }
    // Only the first fmt chunk is parsed; a later one is skipped like any unknown chunk.
    if (std::memcmp(chunkHeader, "fmt ", 4) == 0 && !haveFormat) {
      // The cap bounds the allocation for a hostile size field.
      if (size > 4096) return fail(kWavBadFormat, "WAV fmt chunk is too long");
      // Chunks are padded to even length, and the pad byte is read but not parsed.
      std::vector<std::uint8_t> chunk(size + (size & 1));
      if (!in.exact(chunk.data(), chunk.size())) return fail(kWavTruncated, "truncated WAV header");
      chunk.resize(size);
      Info parsed = parseFormat(chunk);
      if (!parsed) return parsed;
      info = parsed.value;
      haveFormat = true;
    } else if (!in.skip(std::uint64_t{size} + (size & 1))) {
      return fail(kWavTruncated, "truncated WAV header");
    }
  }
}

Result<WavInfo> readWavHeader(int fd) {
  bool failed = false;
  Result<WavInfo> info = readWavHeader([fd, &failed](void *buffer, std::size_t size) {
    return readFull(fd, buffer, size, &failed);
  });
  // A read error outranks whatever the parse concluded, since a short read looks like truncation.
  if (failed) return fail(kWavReadFailed, "cannot read the WAV header");
  return info;
}

}  // namespace varelune::base
