#pragma once

// Owning pointers for FFmpeg's objects. Header-only: users link FFmpeg
// themselves (or platform_ffmpeg_on_demand); the base library does not.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace varelune::base {

struct AvFormatCloser {
  void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
// A context made for writing: its file (if opened) is closed, then the context freed.
struct AvOutputCloser {
  void operator()(AVFormatContext *context) const {
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct AvCodecFreer {
  void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct AvPacketFreer {
  void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct AvFrameFreer {
  void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};

struct SwrFreer {
  void operator()(SwrContext *context) const { swr_free(&context); }
};
struct AvAudioFifoFreer {
  void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

using AvFormatPtr = std::unique_ptr<AVFormatContext, AvFormatCloser>;
using AvCodecPtr = std::unique_ptr<AVCodecContext, AvCodecFreer>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFreer>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFreer>;
using AvOutputPtr = std::unique_ptr<AVFormatContext, AvOutputCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
using AvAudioFifoPtr = std::unique_ptr<AVAudioFifo, AvAudioFifoFreer>;

}  // namespace varelune::base
