#include "platform/ape/wavinput.h"

#include <cstring>

#include "platform/ape/errors.h"

namespace varelune::ape {
namespace {

std::uint32_t le32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t *p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

void put32(std::string &s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string &s, std::uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

int readWavLayout(const InputFile &file, WavLayout &layout) {
  std::uint8_t riff[12];
  if (file.size() < 12 || !file.readAt(0, riff, 12)) return kErrorInvalidInputFile;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return kErrorInvalidInputFile;
  }
  bool haveFormat = false;
  std::uint64_t offset = 12;
  while (offset + 8 <= file.size()) {
    std::uint8_t chunk[8];
    if (!file.readAt(offset, chunk, 8)) return kErrorIoRead;
    const std::uint32_t size = le32(chunk + 4);
    const std::uint64_t body = offset + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint8_t format[40] = {};
      if (size < 16 || !file.readAt(body, format, size < 40 ? size : 40)) {
        return kErrorInvalidInputFile;
      }
      std::uint16_t tag = le16(format);
      if (tag == kFormatExtensible && size >= 26) tag = le16(format + 24);
      if (tag != kFormatPcm) return kErrorUnsupportedFileType;
      layout.channels = le16(format + 2);
      layout.sampleRate = le32(format + 4);
      layout.blockAlign = le16(format + 12);
      layout.bitsPerSample = le16(format + 14);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return kErrorInvalidInputFile;
      if (layout.bitsPerSample != 8 && layout.bitsPerSample != 16 && layout.bitsPerSample != 24) {
        return kErrorUnsupportedBitDepth;
      }
      if (layout.channels != 1 && layout.channels != 2) return kErrorUnsupportedChannelCount;
      if (layout.sampleRate == 0) return kErrorUnsupportedSampleRate;
      if (layout.blockAlign != layout.channels * layout.bitsPerSample / 8) {
        return kErrorInvalidInputFile;
      }
      // A size the file cannot hold (streamed WAVs write 0 or all ones)
      // means: up to the end of the file.
      std::uint64_t dataBytes = size;
      if (dataBytes == 0 || body + dataBytes > file.size()) dataBytes = file.size() - body;
      layout.headerBytes = body;
      layout.totalBlocks = dataBytes / std::uint64_t(layout.blockAlign);
      layout.trailerOffset = body + layout.totalBlocks * std::uint64_t(layout.blockAlign);
      layout.trailerBytes = file.size() - layout.trailerOffset;
      if (layout.totalBlocks == 0) return kErrorInputFileTooSmall;
      return kSuccess;
    }
    offset = body + size + (size & 1);
  }
  return kErrorInvalidInputFile;
}

std::string canonicalWavHeader(int channels, int bitsPerSample, std::uint32_t sampleRate,
                               std::uint32_t dataBytes) {
  std::string h;
  const auto blockAlign = std::uint16_t(channels * bitsPerSample / 8);
  h += "RIFF";
  put32(h, dataBytes + 36);
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, kFormatPcm);
  put16(h, std::uint16_t(channels));
  put32(h, sampleRate);
  put32(h, sampleRate * blockAlign);
  put16(h, blockAlign);
  put16(h, std::uint16_t(bitsPerSample));
  h += "data";
  put32(h, dataBytes);
  return h;
}

}  // namespace varelune::ape
