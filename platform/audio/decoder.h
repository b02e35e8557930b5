#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ffmpegptr.h"

namespace varelune::audio {

// What a decoder delivers: interleaved PCM, 16-bit signed, or 8-bit
// unsigned for 8-bit sources, at the source's rate and channel count; at
// the source's depth, 24 or 32 bits signed, where that was asked for.
struct PcmFormat {
  int rate = 0;
  int channels = 0;
  int bits = 16;       // 8, 16, 24 or 32
  int sourceBits = 0;  // bits of the source's samples, 0 for lossy codecs
  int frameBytes() const { return channels * bits / 8; }
};

// Designed: 16 bits (8 for 8-bit sources). Source: lossless integer samples
// deeper than 16 bits keep every bit.
enum class Depth { Designed, Source };

class FlacSignature;
class FormatChecks;
struct FlacStreamInfo;

// One audio file decoded by FFmpeg into PcmFormat. Reads are exact: every
// call fills the request with whole frames unless the end comes first, and
// the end is known as soon as the last byte has been handed out. A lossless
// file whose format carries checks (FLAC, WavPack, TTA, APE) is checked
// while it decodes: data that fails them ends the stream as damaged.
class Decoder {
 public:
  // nullptr when the file cannot be opened (error = BASS_ERROR_FILEOPEN) or
  // holds no decodable audio (BASS_ERROR_FORMAT).
  static std::unique_ptr<Decoder> open(const std::string &path, int *error,
                                       Depth depth = Depth::Designed);
  ~Decoder();
  Decoder(const Decoder &) = delete;
  Decoder &operator=(const Decoder &) = delete;

  const PcmFormat &format() const { return format_; }
  // Total output in bytes: from the container; exact for lossless codecs
  // whose container gives the sample count, else an estimate (0: unknown).
  std::uint64_t lengthBytes() const { return lengthBytes_; }
  bool lengthExact() const { return lengthExact_; }

  // Decodes up to bytes (rounded down to whole frames) into out.
  std::size_t read(std::uint8_t *out, std::size_t bytes);
  // Nothing is left: the last byte has been read.
  bool atEnd() const { return ended_ && pendingSize_ == 0; }
  // Skips decoded output (bytes, whole frames). Returns what was skipped.
  std::uint64_t skip(std::uint64_t bytes);
  // The data failed its checks (a CRC, the MD5, the sample count): the
  // stream ended there, cut.
  bool damaged() const { return damaged_; }
  // Damaged by frames in another format than the stream states.
  bool formatChanged() const { return formatChanged_; }

 private:
  Decoder() = default;
  bool openFile(const std::string &path, int *error, Depth depth);
  bool openInput(const std::string &path, int *error);
  void setUpChecks(int codecId);
  // The stream is damaged: nothing more is delivered.
  bool markDamaged();
  // A checked stream meets data that fails. A FLAC that has given every
  // sample it states has met what follows its last frame (a tag, padding):
  // that ends it, and its whole checks decide. Anything else is damage.
  bool endAtFailure();
  // At the end of the stream: what only the whole stream shows.
  void checkWhole();
  bool setUpConverter();
  bool decodeFrame();
  std::size_t convertFrame(std::uint8_t *out, int capacityFrames);
  // The converter's output (the frame's, for a direct copy) in PcmFormat;
  // 24-bit output is converted to 32 bits first, then packed.
  int convert(std::uint8_t *out, int capacityFrames, const std::uint8_t **in, int inFrames);
  std::size_t takePending(std::uint8_t *out, std::size_t bytes);
  void fillPending();

  base::AvFormatPtr format_context_;
  base::AvCodecPtr codec_;
  base::AvPacketPtr packet_;
  base::AvFramePtr frame_;
  base::SwrPtr swr_;
  int streamIndex_ = -1;
  int inputFormat_ = -1;  // sample format the converter was set up for
  int inputRate_ = 0;
  int inputChannels_ = 0;
  bool directCopy_ = false;  // decoder output is already PcmFormat
  bool flushing_ = false;    // no more packets: the codec is being drained
  bool ended_ = false;
  std::unique_ptr<FlacStreamInfo> flacInfo_;  // a FLAC's STREAMINFO
  bool formatChanged_ = false;
  bool afterStatedSamples_ = false;
  bool checked_ = false;  // the codec verifies its data
  bool damaged_ = false;
  bool wholeChecked_ = false;
  std::unique_ptr<FlacSignature> signature_;
  std::unique_ptr<FormatChecks> formatChecks_;  // APE and WavPack
  std::int64_t expectedFrames_ = -1;  // what the container says, when checked
  std::int64_t decodedFrames_ = 0;

  PcmFormat format_;
  std::uint64_t lengthBytes_ = 0;
  bool lengthExact_ = false;

  // Decoded bytes that did not fit the caller's buffer.
  std::vector<std::uint8_t> pending_;
  std::size_t pendingOffset_ = 0;
  std::size_t pendingSize_ = 0;
  std::vector<std::int32_t> wide_;  // 32-bit samples on their way to 24 bits
};

}  // namespace varelune::audio
