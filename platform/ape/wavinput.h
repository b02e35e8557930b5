#pragma once

#include <cstdint>
#include <string>

#include "platform/ape/fileio.h"

namespace varelune::ape {

// The parts of a PCM WAV file the encoder needs: everything before the
// first sample byte is stored as the header, the whole blocks of the data
// chunk are coded, and every byte after them is stored as the trailer.
struct WavLayout {
  int channels = 0;
  int bitsPerSample = 0;
  std::uint32_t sampleRate = 0;
  int blockAlign = 0;
  std::uint64_t headerBytes = 0;    // offset of the first sample byte
  std::uint64_t totalBlocks = 0;    // whole blocks in the data chunk
  std::uint64_t trailerOffset = 0;  // first byte after the coded blocks
  std::uint64_t trailerBytes = 0;
};

// Parses the open file; the result code is one of the library's codes.
int readWavLayout(const InputFile &file, WavLayout &layout);

// The header of PCM audio with the given data length (see base::makeWavHeader).
std::string canonicalWavHeader(int channels, int bitsPerSample, std::uint32_t sampleRate,
                               std::uint32_t dataBytes);

}  // namespace varelune::ape
