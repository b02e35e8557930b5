// FFmpeg's functions that the audio libraries and the APE layer call, loaded
// on their first call instead of at start-up: the four libraries and the
// hundred libraries they need cost more to map than the rest of the program
// together, and only decoding and encoding use them. Linked in place of
// FFmpeg's libraries; each function is named once, in the list below, and
// its signature is checked against FFmpeg's own declaration.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/crc.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include "platform/base/ondemand.h"

namespace {

// Indexes kFileNames and the handle slots in symbol(), and each entry of the function list below
// names the library in which its symbol is looked up. kLibraryCount comes last, so it equals the
// number of libraries, 4, and sizes both arrays. A new library therefore needs an enumerator
// before kLibraryCount and a file name at the same position in kFileNames. A name left out would
// be a null pointer, because aggregate initialization fills the remaining elements with zeros.
enum Library { AvUtil, SwResample, AvCodec, AvFormat, kLibraryCount };

// The major versions built against, so that the same ABI is loaded.
constexpr const char *kFileNames[kLibraryCount] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Looks up one exported name in the library's file through onDemandSymbol, handing it that
// library's handle slot, so every function of one library goes through the same slot and file
// name. Each forwarder calls this only while initializing its own static pointer. Once a
// function's first call has completed, its name is never looked up again.
void *symbol(Library library, const char *name) {
  // Holds one slot per library. A function-local static array is zero-initialized, so every slot
  // starts null. It lives for the whole process and sits at a fixed address, so the slot handed
  // over for a given library is the same object on every call from every forwarder.
  static void *handles[kLibraryCount] = {};
  // For example, AvUtil asks for "libavutil.so." followed by LIBAVUTIL_VERSION_MAJOR. The pointer
  // comes back untyped; each forwarder casts it to its own function-pointer type.
  return varelune::base::onDemandSymbol(kFileNames[library], handles[library], name);
}

}  // namespace

// X(library, result, name, (parameters), (arguments))
#define VARELUNE_FFMPEG_FUNCTIONS(X)                                                               \
  X(AvUtil, AVAudioFifo *, av_audio_fifo_alloc,                                                    \
    (enum AVSampleFormat sample_fmt, int channels, int nb_samples),                                \
    (sample_fmt, channels, nb_samples))                                                            \
  X(AvUtil, void, av_audio_fifo_free, (AVAudioFifo * af), (af))                                    \
  X(AvUtil, int, av_audio_fifo_read, (AVAudioFifo * af, void **data, int nb_samples),              \
    (af, data, nb_samples))                                                                        \
  X(AvUtil, int, av_audio_fifo_size, (AVAudioFifo * af), (af))                                     \
  X(AvUtil, int, av_audio_fifo_write, (AVAudioFifo * af, void **data, int nb_samples),             \
    (af, data, nb_samples))                                                                        \
  X(AvUtil, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout *src),      \
    (dst, src))                                                                                    \
  X(AvUtil, void, av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),       \
    (ch_layout, nb_channels))                                                                      \
  X(AvUtil, void, av_channel_layout_uninit, (AVChannelLayout * channel_layout), (channel_layout))  \
  X(AvUtil, uint32_t, av_crc,                                                                      \
    (const AVCRC *ctx, uint32_t crc, const uint8_t *buffer, size_t length),                        \
    (ctx, crc, buffer, length))                                                                    \
  X(AvUtil, const AVCRC *, av_crc_get_table, (AVCRCId crc_id), (crc_id))                           \
  X(AvUtil, int, av_dict_copy, (AVDictionary * *dst, const AVDictionary *src, int flags),          \
    (dst, src, flags))                                                                             \
  X(AvUtil, void, av_dict_free, (AVDictionary * *m), (m))                                          \
  X(AvUtil, int, av_dict_set, (AVDictionary * *pm, const char *key, const char *value, int flags), \
    (pm, key, value, flags))                                                                       \
  X(AvUtil, AVFrame *, av_frame_alloc, (void), ())                                                 \
  X(AvUtil, void, av_frame_free, (AVFrame * *frame), (frame))                                      \
  X(AvUtil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))                \
  X(AvUtil, void, av_frame_unref, (AVFrame * frame), (frame))                                      \
  X(AvUtil, void, av_free, (void *ptr), (ptr))                                                     \
  X(AvUtil, void, av_log_set_level, (int level), (level))                                          \
  X(AvUtil, struct AVMD5 *, av_md5_alloc, (void), ())                                              \
  X(AvUtil, void, av_md5_final, (struct AVMD5 * ctx, uint8_t * dst), (ctx, dst))                   \
  X(AvUtil, void, av_md5_init, (struct AVMD5 * ctx), (ctx))                                        \
  X(AvUtil, void, av_md5_update, (struct AVMD5 * ctx, const uint8_t *src, size_t len),             \
    (ctx, src, len))                                                                               \
  X(AvUtil, int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))                     \
  X(AvUtil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))         \
  X(SwResample, int, swr_alloc_set_opts2,                                                          \
    (struct SwrContext * *ps, AVChannelLayout * out_ch_layout, enum AVSampleFormat out_sample_fmt, \
     int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt,        \
     int in_sample_rate, int log_offset, void *log_ctx),                                           \
    (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt,              \
     in_sample_rate, log_offset, log_ctx))                                                         \
  X(SwResample, int, swr_convert,                                                                  \
    (struct SwrContext * s, uint8_t * *out, int out_count, const uint8_t **in, int in_count),      \
    (s, out, out_count, in, in_count))                                                             \
  X(SwResample, void, swr_free, (struct SwrContext * *s), (s))                                     \
  X(SwResample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples),                 \
    (s, in_samples))                                                                               \
  X(SwResample, int, swr_init, (struct SwrContext * s), (s))                                       \
  X(AvCodec, AVPacket *, av_packet_alloc, (void), ())                                              \
  X(AvCodec, void, av_packet_free, (AVPacket * *pkt), (pkt))                                       \
  X(AvCodec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),   \
    (pkt, tb_src, tb_dst))                                                                         \
  X(AvCodec, void, av_packet_unref, (AVPacket * pkt), (pkt))                                       \
  X(AvCodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))            \
  X(AvCodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))                     \
  X(AvCodec, const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))                     \
  X(AvCodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))                       \
  X(AvCodec, int, avcodec_open2,                                                                   \
    (AVCodecContext * avctx, const AVCodec *codec, AVDictionary **options),                        \
    (avctx, codec, options))                                                                       \
  X(AvCodec, int, avcodec_parameters_from_context,                                                 \
    (AVCodecParameters * par, const AVCodecContext *codec), (par, codec))                          \
  X(AvCodec, int, avcodec_parameters_to_context,                                                   \
    (AVCodecContext * codec, const AVCodecParameters *par), (codec, par))                          \
  X(AvCodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame * frame),                \
    (avctx, frame))                                                                                \
  X(AvCodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket * avpkt),              \
    (avctx, avpkt))                                                                                \
  X(AvCodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame *frame),              \
    (avctx, frame))                                                                                \
  X(AvCodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket *avpkt),            \
    (avctx, avpkt))                                                                                \
  X(AvFormat, int, av_find_best_stream,                                                            \
    (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,        \
     const AVCodec **decoder_ret, int flags),                                                      \
    (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))                              \
  X(AvFormat, const AVInputFormat *, av_find_input_format, (const char *short_name), (short_name)) \
  X(AvFormat, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket * pkt), (s, pkt))    \
  X(AvFormat, int, av_read_frame, (AVFormatContext * s, AVPacket * pkt), (s, pkt))                 \
  X(AvFormat, int, av_write_trailer, (AVFormatContext * s), (s))                                   \
  X(AvFormat, int, avformat_alloc_output_context2,                                                 \
    (AVFormatContext * *ctx, const AVOutputFormat *oformat, const char *format_name,               \
     const char *filename),                                                                        \
    (ctx, oformat, format_name, filename))                                                         \
  X(AvFormat, void, avformat_close_input, (AVFormatContext * *s), (s))                             \
  X(AvFormat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary * *options),     \
    (ic, options))                                                                                 \
  X(AvFormat, void, avformat_free_context, (AVFormatContext * s), (s))                             \
  X(AvFormat, AVStream *, avformat_new_stream, (AVFormatContext * s, const AVCodec *c), (s, c))    \
  X(AvFormat, int, avformat_open_input,                                                            \
    (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt, AVDictionary **options),    \
    (ps, url, fmt, options))                                                                       \
  X(AvFormat, int, avformat_write_header, (AVFormatContext * s, AVDictionary * *options),          \
    (s, options))                                                                                  \
  X(AvFormat, int, avio_closep, (AVIOContext * *s), (s))                                           \
  X(AvFormat, int, avio_open, (AVIOContext * *s, const char *url, int flags), (s, url, flags))

// Defines a C-linkage function with FFmpeg's exact name and parameter list, so code calling FFmpeg
// binds to this definition. decltype(&name) takes the pointer type from FFmpeg's header, and the
// header's declaration must agree with this definition, since two C-linkage functions of one name
// cannot differ in parameters. The static local is initialized only on the first call, and only
// once even when first calls happen concurrently, so later calls jump straight through the
// pointer. "return real arguments" also compiles for void results. For example, av_free becomes a
// function taking void *ptr that calls real(ptr).
#define VARELUNE_FFMPEG_FORWARD(library, result, name, parameters, arguments)           \
  extern "C" result name parameters {                                                   \
    static const auto real = reinterpret_cast<decltype(&name)>(symbol(library, #name)); \
    return real arguments;                                                              \
  }
// Expands the list once with the forwarder, giving one definition per X entry; afterwards only the
// forwarder macro is undefined. A new FFmpeg function used elsewhere needs an entry here naming
// its library, its result, its name, the parameter list as FFmpeg declares it, and the parameter
// names as arguments in the same order. An argument name that matches no parameter fails to
// compile, and an entry placed under the wrong library asks that library's file for the name
// instead.
VARELUNE_FFMPEG_FUNCTIONS(VARELUNE_FFMPEG_FORWARD)
#undef VARELUNE_FFMPEG_FORWARD
