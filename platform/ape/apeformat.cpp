/*
 * Writes and reads the little-endian descriptor, header and seek table of version-3990 APE files.
 * The *BytesOut methods build the head that compressWavFile writes. readApeLayout reads these
 * parts back, after any leading ID3v2 tags. It checks that their figures agree with each other and
 * with the file size. The code it returns tells a non-APE file apart from an unsupported or a
 * damaged one.
 */
#include "platform/ape/apeformat.h"

#include <cstring>

#include "platform/ape/errors.h"
#include "platform/base/leadingtags.h"

namespace varelune::ape {
namespace {

void put16(std::string &s, std::uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
void put32(std::string &s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
std::uint16_t le16(const std::uint8_t *p) {
  return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The limit of 16777216 frames caps the seek table read at 64 MiB.
constexpr std::uint32_t kMaximumFrames = 1u << 24;

}  // namespace

// Only 1000, 2000, 3000, 4000 and 5000 pass.
bool isCompressionLevel(int level) {
  return level >= 1000 && level <= 5000 && level % 1000 == 0;
}

// 73728 blocks per frame, except 294912 at 4000 and 1179648 at 5000.
std::uint32_t blocksPerFrameForLevel(int level) {
  if (level == 4000) return 73728 * 4;
  if (level == 5000) return 73728 * 16;
  return 73728;
}

// "MAC ", version, a zero pad, seven 32-bit fields and the 16 MD5 bytes add up to the 52
// descriptor bytes.
std::string ApeFileLayout::descriptorBytesOut() const {
  std::string s = "MAC ";
  put16(s, version);
  put16(s, 0);
  put32(s, descriptorBytes);
  put32(s, headerBytes);
  put32(s, seekTableBytes());
  put32(s, headerDataBytes);
  // The 64-bit frame data size is stored as its low word, then its high word.
  put32(s, std::uint32_t(frameDataBytes & 0xFFFFFFFFu));
  put32(s, std::uint32_t(frameDataBytes >> 32));
  put32(s, terminatingDataBytes);
  s.append(reinterpret_cast<const char *>(md5.data()), md5.size());
  return s;
}

std::string ApeFileLayout::headerBytesOut() const {
  std::string s;
  put16(s, compressionLevel);
  put16(s, formatFlags);
  put32(s, blocksPerFrame);
  put32(s, finalFrameBlocks);
  put32(s, totalFrames);
  put16(s, bitsPerSample);
  put16(s, channels);
  put32(s, sampleRate);
  return s;
}

std::string ApeFileLayout::seekTableBytesOut() const {
  std::string s;
  s.reserve(seekTable.size() * 4);
  for (std::uint32_t entry : seekTable) put32(s, entry);
  return s;
}

int readApeLayout(const InputFile &file, ApeFileLayout &layout) {
  // The layout is reset so nothing from an earlier file survives a failure.
  layout = {};
  layout.fileSize = file.size();
  const base::ReadAt readAt = [&file](std::uint64_t offset, void *buffer, std::size_t count) {
    return file.readAt(offset, buffer, count);
  };
  const std::uint64_t start = base::leadingId3v2Length(readAt, file.size());
  layout.descriptorOffset = start;
  std::uint8_t d[kDescriptorBytes];
  // Only 8 bytes are read first, so a file that is not APE gets kErrorInvalidInputFile rather than
  // a damage code.
  if (file.size() < start + 8 || !file.readAt(start, d, 8)) return kErrorInvalidInputFile;
  if (std::memcmp(d, "MAC ", 4) != 0) return kErrorInvalidInputFile;
  layout.version = le16(d + 4);
  if (layout.version != kFileVersion) return kErrorUnsupportedFileVersion;
  // From here on it is an APE file of this version: what does not fit is damage.
  if (file.size() < start + kDescriptorBytes + kHeaderBytes || !file.readAt(start, d, sizeof d)) {
    return kErrorInvalidChecksum;
  }
  layout.descriptorBytes = le32(d + 8);
  layout.headerBytes = le32(d + 12);
  const std::uint32_t seekBytes = le32(d + 16);
  layout.headerDataBytes = le32(d + 20);
  layout.frameDataBytes = std::uint64_t(le32(d + 24)) | std::uint64_t(le32(d + 28)) << 32;
  layout.terminatingDataBytes = le32(d + 32);
  std::memcpy(layout.md5.data(), d + 36, 16);
  // A longer descriptor is accepted: the header is read at its declared end, and the header must
  // be exactly 24 bytes.
  if (layout.descriptorBytes < kDescriptorBytes || layout.headerBytes != kHeaderBytes) {
    return kErrorInvalidChecksum;
  }

  std::uint8_t h[kHeaderBytes];
  if (!file.readAt(start + layout.descriptorBytes, h, sizeof h)) return kErrorInvalidChecksum;
  layout.compressionLevel = le16(h);
  layout.formatFlags = le16(h + 2);
  layout.blocksPerFrame = le32(h + 4);
  layout.finalFrameBlocks = le32(h + 8);
  layout.totalFrames = le32(h + 12);
  layout.bitsPerSample = le16(h + 16);
  layout.channels = le16(h + 18);
  layout.sampleRate = le32(h + 20);
  if (!isCompressionLevel(layout.compressionLevel)) return kErrorInvalidChecksum;
  if (layout.bitsPerSample != 8 && layout.bitsPerSample != 16 && layout.bitsPerSample != 24) {
    return kErrorUnsupportedBitDepth;
  }
  if (layout.channels != 1 && layout.channels != 2) return kErrorUnsupportedChannelCount;
  if (layout.sampleRate == 0) return kErrorUnsupportedSampleRate;
  // The seek table must hold at least one 4-byte entry per frame, and the final frame can't exceed
  // a full one.
  if (layout.totalFrames == 0 || layout.totalFrames > kMaximumFrames ||
      layout.blocksPerFrame == 0 || layout.finalFrameBlocks == 0 ||
      layout.finalFrameBlocks > layout.blocksPerFrame || seekBytes < 4 * layout.totalFrames) {
    return kErrorInvalidChecksum;
  }

  // Only the entries of real frames are kept; a longer table is skipped.
  std::vector<std::uint8_t> table(4 * std::size_t(layout.totalFrames));
  const std::uint64_t tableOffset = start + layout.descriptorBytes + layout.headerBytes;
  // The whole declared table must lie inside the file, though only the entries in use are read.
  if (tableOffset + seekBytes > file.size() ||
      !file.readAt(tableOffset, table.data(), table.size())) {
    return kErrorInvalidChecksum;
  }
  layout.seekTable.resize(layout.totalFrames);
  for (std::uint32_t i = 0; i < layout.totalFrames; ++i) layout.seekTable[i] = le32(&table[4 * i]);
  layout.unusedSeekBytes = seekBytes - 4 * layout.totalFrames;
  // This offset already includes any unused seek bytes, the stored header and the frame data, so
  // the trailer's end bounds the whole layout.
  if (layout.terminatingDataOffset() + layout.terminatingDataBytes > file.size()) {
    return kErrorInvalidChecksum;
  }
  return kSuccess;
}

}  // namespace varelune::ape
