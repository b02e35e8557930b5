#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ape/fileio.h"

namespace varelune::ape {

constexpr std::uint16_t kFileVersion = 3990;
constexpr std::uint32_t kDescriptorBytes = 52;
constexpr std::uint32_t kHeaderBytes = 24;
// Format flag: no WAV header is stored; the decoder makes one.
constexpr std::uint16_t kFlagCreateWavHeader = 32;

// The descriptor, header and seek table of a file of version 3990, with the
// offsets of its parts in the file. Seek table entries count from the
// descriptor.
struct ApeFileLayout {
  // Where the descriptor begins: after the ID3v2 tags a tagger put in front.
  std::uint64_t descriptorOffset = 0;
  std::uint16_t version = kFileVersion;
  std::uint32_t descriptorBytes = kDescriptorBytes;
  std::uint32_t headerBytes = kHeaderBytes;
  std::uint32_t headerDataBytes = 0;
  std::uint64_t frameDataBytes = 0;
  std::uint32_t terminatingDataBytes = 0;
  std::array<std::uint8_t, 16> md5{};

  std::uint16_t compressionLevel = 2000;
  std::uint16_t formatFlags = 0;
  std::uint32_t blocksPerFrame = 0;
  std::uint32_t finalFrameBlocks = 0;
  std::uint32_t totalFrames = 0;
  std::uint16_t bitsPerSample = 16;
  std::uint16_t channels = 2;
  std::uint32_t sampleRate = 44100;
  std::vector<std::uint32_t> seekTable;
  std::uint32_t unusedSeekBytes = 0;  // of a stored table longer than the frames need

  std::uint64_t fileSize = 0;

  std::uint32_t seekTableBytes() const { return 4 * std::uint32_t(seekTable.size()); }
  std::uint64_t headerDataOffset() const {
    return descriptorOffset + descriptorBytes + headerBytes + seekTableBytes() + unusedSeekBytes;
  }
  std::uint64_t frameDataOffset() const { return headerDataOffset() + headerDataBytes; }
  std::uint64_t terminatingDataOffset() const { return frameDataOffset() + frameDataBytes; }
  std::uint64_t totalBlocks() const {
    return totalFrames == 0 ? 0
                            : std::uint64_t(totalFrames - 1) * blocksPerFrame + finalFrameBlocks;
  }
  std::uint32_t blocksInFrame(std::uint32_t frame) const {
    return frame + 1 == totalFrames ? finalFrameBlocks : blocksPerFrame;
  }
  int blockAlign() const { return channels * bitsPerSample / 8; }

  // The 52 descriptor bytes and the 24 header bytes as stored.
  std::string descriptorBytesOut() const;
  std::string headerBytesOut() const;
  std::string seekTableBytesOut() const;
};

// Reads and checks the layout of a file this library can decode; the result
// is one of the library's codes. A file that is no APE file gives
// kErrorInvalidInputFile; one of another version or format its own code; an
// APE file whose figures do not fit together or into the file (a file cut
// short, a changed header byte) kErrorInvalidChecksum: its data is damaged.
int readApeLayout(const InputFile &file, ApeFileLayout &layout);

// Blocks per frame at a compression level.
std::uint32_t blocksPerFrameForLevel(int level);
bool isCompressionLevel(int level);

}  // namespace varelune::ape
