#pragma once

#include "platform/audio/bassenc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVAudioFifo;
struct SwrContext;
struct AVDictionary;

namespace varelune::audio {

// A WMA file: FFmpeg's wmav2 encoder in an ASF container. Input is 16-bit
// (or 8-bit) interleaved PCM, converted to the file's rate and channels.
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
  // Flushes, writes the index and closes the file.
  bool close();

 private:
  WmaEncoder() = default;
  bool setUpConverter();
  bool startFile();
  bool encodeFifo(bool final);
  bool encodeFrame(AVFrame *frame);

  AVFormatContext *output_ = nullptr;
  AVCodecContext *codec_ = nullptr;
  AVStream *stream_ = nullptr;
  SwrContext *swr_ = nullptr;
  AVAudioFifo *fifo_ = nullptr;
  AVFrame *frame_ = nullptr;
  AVPacket *packet_ = nullptr;
  AVDictionary *tags_ = nullptr;
  std::string path_;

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
