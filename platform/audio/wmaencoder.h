#pragma once

#include "platform/audio/bassenc.h"
#include "platform/base/ffmpegptr.h"
#include "platform/base/pendingfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varelune::audio {

// A WMA file: FFmpeg's wmav2 encoder in an ASF container. Input is 16-bit
// (or 8-bit) interleaved PCM, converted to the file's rate and channels.
// Written under a temporary name in the file's folder, which takes the
// file's name when it is closed whole: a failed file leaves nothing, and an
// older file of the name stays as it was.
class WmaEncoder {
 public:
  // nullptr with error set when the parameters are refused (below 24000
  // bits per second, not 1 or 2 channels) or the file cannot be made; no
  // file is left behind then.
  static std::unique_ptr<WmaEncoder> open(DWORD freq, DWORD chans, DWORD flags, DWORD bitrate,
                                          const std::string &path, DWORD *error);
  ~WmaEncoder();
  WmaEncoder(const WmaEncoder &) = delete;
  WmaEncoder &operator=(const WmaEncoder &) = delete;

  bool setInput(DWORD freq, DWORD chans, DWORD flags);
  bool setTag(const char *tag, const char *text);
  bool write(const void *data, DWORD length);
  // Flushes, writes the index and closes the file; false (and no file)
  // when anything of it could not be written.
  bool close();

 private:
  WmaEncoder() = default;
  bool setUpConverter();
  bool startFile();
  bool encodeFifo(bool final);
  bool encodeFrame(AVFrame *frame);

  base::PendingFile file_;
  base::AvOutputPtr output_;
  base::AvCodecPtr codec_;
  AVStream *stream_ = nullptr;  // owned by output_
  base::SwrPtr swr_;
  base::AvAudioFifoPtr fifo_;
  base::AvFramePtr frame_;
  base::AvPacketPtr packet_;
  AVDictionary *tags_ = nullptr;

  bool tagsAllowed_ = false;
  bool started_ = false;
  bool failed_ = false;
  bool closed_ = false;
  int inRate_ = 0;
  int inChannels_ = 0;
  int inBits_ = 16;
  std::int64_t samplesEncoded_ = 0;
  std::vector<std::uint8_t *> planes_;
  std::vector<float> planeStore_;
};

}  // namespace varelune::audio
