#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/result.h"

namespace varelune::base {

constexpr std::uint16_t kWavFormatPcm = 1;
constexpr std::uint16_t kWavFormatFloat = 3;
constexpr std::uint16_t kWavFormatExtensible = 0xFFFE;
// The data length of a stream whose end is not known yet.
constexpr std::uint64_t kWavUnknownLength = UINT64_MAX;

struct WavFormat {
  // PCM or float; read from an extensible header, the tag of its sub-format.
  std::uint16_t formatTag = kWavFormatPcm;
  int channels = 2;
  std::uint32_t rate = 44100;
  int bits = 16;
  // Speaker positions of an extensible header; 0 takes the usual layout for
  // the channel count.
  std::uint32_t channelMask = 0;

  int blockAlign() const { return channels * ((bits + 7) / 8); }
};

// The usual speaker positions for 1 to 8 channels (0 for other counts).
std::uint32_t defaultChannelMask(int channels);

// Encoders refuse the plain header for more than two channels or more than
// 16 bits: those get the extensible form with a channel mask.
bool needsExtensibleHeader(const WavFormat &format);

// Plain: the 44-byte form whatever the format, for readers that know no
// other (the header a Shorten file stores).
enum class WavHeaderForm { Auto, Plain };

// 44 bytes plain, 68 extensible.
std::size_t wavHeaderSize(const WavFormat &format, WavHeaderForm form = WavHeaderForm::Auto);

// The header before `dataBytes` of samples. RIFF size counts the pad byte of
// an odd data size. kWavUnknownLength, or a length the 32-bit fields cannot
// hold, writes 0xFFFFFFFF in both ("read to the end").
std::vector<std::uint8_t> makeWavHeader(const WavFormat &format, std::uint64_t dataBytes,
                                        WavHeaderForm form = WavHeaderForm::Auto);

// Where the two size fields of a header made by makeWavHeader lie, for a
// writer that fills them in once the data is written.
constexpr std::size_t kWavRiffSizeOffset = 4;
std::size_t wavDataSizeOffset(const WavFormat &format, WavHeaderForm form = WavHeaderForm::Auto);

struct WavInfo {
  WavFormat format;
  int blockAlign = 0;  // as the header states it
  bool extensible = false;
  bool lengthKnown = false;      // false when the data size is 0xFFFFFFFF
  std::uint64_t dataBytes = 0;   // the header's data size when known
  std::uint64_t dataOffset = 0;  // the first sample byte
};

enum WavError {
  kWavNoInput = 1,  // nothing to read at all
  kWavNotWav,       // no RIFF/WAVE at the start
  kWavTruncated,    // ends before the first sample byte
  kWavBadFormat,    // fmt chunk missing, misplaced or malformed
  kWavReadFailed,
};

// Reads up to `size` bytes; fewer only at the end or on an error.
using WavReader = std::function<std::size_t(void *buffer, std::size_t size)>;

// Reads a RIFF/WAVE header up to the first sample byte, reading nothing
// beyond it. Checks the structure only; the caller decides which formats,
// channel counts and sizes it accepts.
Result<WavInfo> readWavHeader(const WavReader &read);
// The same from a descriptor (a pipe or a file at its start).
Result<WavInfo> readWavHeader(int fd);

}  // namespace varelune::base
