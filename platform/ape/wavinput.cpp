/*
 * Reads a WAV header through a reader that stops at the end of the file, and rejects anything but
 * 8-, 16- or 24-bit PCM with one or two channels, a nonzero rate and a block size of exactly one
 * frame. It then fills a WavLayout that splits the file into header, whole blocks and trailer.
 * canonicalWavHeader builds header bytes for given parameters.
 */
#include "platform/ape/wavinput.h"

#include <algorithm>

#include "platform/ape/errors.h"
#include "platform/base/wavheader.h"

namespace varelune::ape {

int readWavLayout(const InputFile &file, WavLayout &layout) {
  std::uint64_t offset = 0;
  bool readFailed = false;
  const auto header = base::readWavHeader([&](void *buffer, std::size_t size) -> std::size_t {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, file.size() - offset));
    if (count > 0 && !file.readAt(offset, buffer, count)) {
      readFailed = true;
      return 0;
    }
    offset += count;
    return count;
  });
  // A failed read is reported before the header check, so an I/O error is not mistaken for an
  // invalid file.
  if (readFailed) return kErrorIoRead;
  if (!header) return kErrorInvalidInputFile;
  const base::WavInfo &info = header.value;
  if (info.format.formatTag != base::kWavFormatPcm) return kErrorUnsupportedFileType;
  layout.channels = info.format.channels;
  layout.sampleRate = info.format.rate;
  layout.blockAlign = info.blockAlign;
  layout.bitsPerSample = info.format.bits;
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
  const std::uint64_t body = info.dataOffset;
  std::uint64_t dataBytes = info.lengthKnown ? info.dataBytes : 0;
  // Example: a 1000-byte file with body 44 and a length of 0 gets 956 data bytes.
  if (dataBytes == 0 || body + dataBytes > file.size()) dataBytes = file.size() - body;
  layout.headerBytes = body;
  // Partial blocks go to the trailer: 956 bytes at blockAlign 6 give 159 blocks, trailerOffset 998
  // and 2 trailer bytes.
  layout.totalBlocks = dataBytes / std::uint64_t(layout.blockAlign);
  layout.trailerOffset = body + layout.totalBlocks * std::uint64_t(layout.blockAlign);
  layout.trailerBytes = file.size() - layout.trailerOffset;
  if (layout.totalBlocks == 0) return kErrorInputFileTooSmall;
  return kSuccess;
}

std::string canonicalWavHeader(int channels, int bitsPerSample, std::uint32_t sampleRate,
                               std::uint32_t dataBytes) {
  base::WavFormat format;
  format.channels = channels;
  format.bits = bitsPerSample;
  format.rate = sampleRate;
  const auto header = base::makeWavHeader(format, dataBytes);
  return std::string(header.begin(), header.end());
}

}  // namespace varelune::ape
