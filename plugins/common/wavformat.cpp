#include "plugins/common/wavformat.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace varelune::plugins {

namespace {

void put16(uint8_t *at, uint32_t value) {
  at[0] = value & 0xFF;
  at[1] = (value >> 8) & 0xFF;
}

void put32(uint8_t *at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

uint32_t get16(const uint8_t *at) {
  return at[0] | (at[1] << 8);
}
uint32_t get32(const uint8_t *at) {
  return get16(at) | (get16(at + 2) << 16);
}

constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The rest of the extensible PCM sub-format GUID after its first two bytes.
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

using Stream = Result<WavStream>;

Stream truncated() {
  return Stream::failure(1, "truncated WAV header");
}

bool skip(FdReader &reader, uint64_t count) {
  uint8_t scratch[4096];
  while (count > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, sizeof scratch));
    if (reader.read(scratch, want) != want) return false;
    count -= want;
  }
  return true;
}

Result<PcmFormat> parseFormat(const std::vector<uint8_t> &chunk,
                              std::initializer_list<int> allowedBits) {
  using Format = Result<PcmFormat>;
  if (chunk.size() < 16) return Format::failure(1, "WAV fmt chunk is too short");
  uint32_t tag = get16(&chunk[0]);
  if (tag == kFormatExtensible && chunk.size() >= 40 &&
      std::memcmp(&chunk[26], kPcmGuidTail, sizeof kPcmGuidTail) == 0)
    tag = get16(&chunk[24]);
  if (tag != kFormatPcm)
    return Format::failure(1, "WAV data is not PCM (format tag " + std::to_string(tag) + ")");
  PcmFormat format;
  format.channels = static_cast<int>(get16(&chunk[2]));
  format.rate = get32(&chunk[4]);
  format.bits = static_cast<int>(get16(&chunk[14]));
  if (format.channels < 1 || format.channels > 8)
    return Format::failure(1, "unsupported channel count " + std::to_string(format.channels));
  if (format.rate == 0) return Format::failure(1, "WAV sample rate is 0");
  if (std::find(allowedBits.begin(), allowedBits.end(), format.bits) == allowedBits.end())
    return Format::failure(1,
                           "unsupported sample size of " + std::to_string(format.bits) + " bits");
  if (get16(&chunk[12]) != static_cast<uint32_t>(format.frameBytes()))
    return Format::failure(1, "WAV block align does not match its channels and bits");
  return Format::of(format);
}

}  // namespace

std::array<uint8_t, 44> canonicalWavHeader(const PcmFormat &format, uint64_t dataBytes) {
  std::array<uint8_t, 44> header{};
  const uint64_t riff = 36 + dataBytes + (dataBytes & 1);
  std::memcpy(&header[0], "RIFF", 4);
  put32(&header[4], riff > kUnknownSize ? kUnknownSize : static_cast<uint32_t>(riff));
  std::memcpy(&header[8], "WAVEfmt ", 8);
  put32(&header[16], 16);
  put16(&header[20], kFormatPcm);
  put16(&header[22], static_cast<uint32_t>(format.channels));
  put32(&header[24], format.rate);
  put32(&header[28], format.rate * static_cast<uint32_t>(format.frameBytes()));
  put16(&header[32], static_cast<uint32_t>(format.frameBytes()));
  put16(&header[34], static_cast<uint32_t>(format.bits));
  std::memcpy(&header[36], "data", 4);
  put32(&header[40], dataBytes >= kUnknownSize ? kUnknownSize : static_cast<uint32_t>(dataBytes));
  return header;
}

size_t FdReader::read(uint8_t *buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd_, buffer + done, size - done);
    if (got > 0) {
      done += static_cast<size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failed_ = true;
      break;
    }
  }
  return done;
}

Result<WavStream> readWavHeader(FdReader &reader, std::initializer_list<int> allowedBits) {
  uint8_t riff[12];
  const size_t got = reader.read(riff, sizeof riff);
  if (got == 0) return Stream::failure(1, "no input: expected a WAV file");
  const bool riffSoFar = std::memcmp(riff, "RIFF", std::min<size_t>(got, 4)) == 0;
  if (got < sizeof riff && riffSoFar) return truncated();
  if (!riffSoFar || got < sizeof riff || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return Stream::failure(1, "input is not a WAV file (no RIFF/WAVE header)");

  bool haveFormat = false;
  WavStream stream;
  for (;;) {
    uint8_t chunkHeader[8];
    if (reader.read(chunkHeader, 8) != 8) return truncated();
    const uint32_t size = get32(chunkHeader + 4);
    if (std::memcmp(chunkHeader, "data", 4) == 0) {
      if (!haveFormat) return Stream::failure(1, "WAV data chunk comes before its fmt chunk");
      stream.lengthKnown = size != kUnknownSize;
      stream.dataBytes = stream.lengthKnown ? size : 0;
      return Stream::of(stream);
    }
    if (std::memcmp(chunkHeader, "fmt ", 4) == 0 && !haveFormat) {
      if (size > 4096) return Stream::failure(1, "WAV fmt chunk is too long");
      std::vector<uint8_t> chunk(size + (size & 1));
      if (reader.read(chunk.data(), chunk.size()) != chunk.size()) return truncated();
      chunk.resize(size);
      Result<PcmFormat> format = parseFormat(chunk, allowedBits);
      if (!format) return Stream::failure(format.status.code, format.status.message);
      stream.format = format.value;
      haveFormat = true;
    } else if (!skip(reader, uint64_t{size} + (size & 1))) {
      return truncated();
    }
  }
}

bool writeAll(int fd, const uint8_t *data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace varelune::plugins
