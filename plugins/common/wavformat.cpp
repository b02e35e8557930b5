/*
 * Bridges the plugins' PcmFormat to the base WAV code. wav() and canonicalWavHeader build headers
 * from a PcmFormat. readWavHeader parses a header through an FdReader, then refuses anything other
 * than PCM with 1 to 8 channels, a nonzero rate, allowed bits and a consistent block align. Every
 * refusal returns status 1 with a reason.
 */
#include "plugins/common/wavformat.h"

#include <algorithm>
#include <string>

namespace varelune::plugins {

base::WavFormat PcmFormat::wav() const {
  base::WavFormat format;
  format.channels = channels;
  format.rate = rate;
  format.bits = bits;
  return format;
}

std::vector<uint8_t> canonicalWavHeader(const PcmFormat &format, uint64_t dataBytes,
                                        base::WavHeaderForm form) {
  return base::makeWavHeader(format.wav(), dataBytes, form);
}

Result<WavStream> readWavHeader(FdReader &reader, std::initializer_list<int> allowedBits) {
  using Stream = Result<WavStream>;
  // The base parser pulls its bytes through this callback, and each call reads until the size
  // asked for or the end of input.
  const Result<base::WavInfo> header = base::readWavHeader([&reader](void *buffer, size_t size) {
    return reader.read(static_cast<uint8_t *>(buffer), size);
  });
  if (!header) return Stream::failure(1, header.status.message);
  const base::WavInfo &info = header.value;
  // Float and compressed data are refused, with the tag in the message.
  if (info.format.formatTag != base::kWavFormatPcm)
    return Stream::failure(
        1, "WAV data is not PCM (format tag " + std::to_string(info.format.formatTag) + ")");
  WavStream stream;
  stream.format.channels = info.format.channels;
  stream.format.rate = info.format.rate;
  stream.format.bits = info.format.bits;
  stream.lengthKnown = info.lengthKnown;
  stream.dataBytes = info.dataBytes;
  const PcmFormat &format = stream.format;
  if (format.channels < 1 || format.channels > 8)
    return Stream::failure(1, "unsupported channel count " + std::to_string(format.channels));
  if (format.rate == 0) return Stream::failure(1, "WAV sample rate is 0");
  if (std::find(allowedBits.begin(), allowedBits.end(), format.bits) == allowedBits.end())
    return Stream::failure(1,
                           "unsupported sample size of " + std::to_string(format.bits) + " bits");
  // Example: 2 channels of 24 bits need a block align of 6, so a header saying 8 is refused.
  if (info.blockAlign != format.frameBytes())
    return Stream::failure(1, "WAV block align does not match its channels and bits");
  return Stream::of(stream);
}

}  // namespace varelune::plugins
