#pragma once

// Owning pointers for FFmpeg's objects. Header-only: users link FFmpeg
// themselves; the base library does not.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace varelune::base {

struct AvFormatCloser {
  void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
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

using AvFormatPtr = std::unique_ptr<AVFormatContext, AvFormatCloser>;
using AvCodecPtr = std::unique_ptr<AVCodecContext, AvCodecFreer>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFreer>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFreer>;

}  // namespace varelune::base
