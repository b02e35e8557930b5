/*
 * Encodes interleaved 8- or 16-bit PCM as wmav2 in an ASF file through FFmpeg. open sets up codec,
 * container, resampler and a sample FIFO, then makes the pending file. Tags and input format may
 * change only until the first write. write converts each block to planar float, queues it and
 * encodes every full codec frame. close drains the resampler, pads the last frame with silence,
 * flushes and writes the trailer, then commits or discards the file. Any failure sets failed_;
 * later writes are refused and close discards the file.
 */
#include "platform/audio/wmaencoder.h"

#include "platform/audio/ffmpeglog.h"
#include "platform/base/codepage.h"
#include "platform/base/exitcleanup.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

namespace varelune::audio {

namespace {

constexpr DWORD kMinimumBitrate = BASS_WMA_ENCODE_MINRATE;  // wmav2 refuses less

// The tag names of the WMA format and FFmpeg's names for them.
struct TagName {
  const char *wma;
  const char *ffmpeg;
};
constexpr TagName kTagNames[] = {
    {"Title", "title"},          {"Author", "artist"},
    {"Description", "comment"},  {"Copyright", "copyright"},
    {"WM/AlbumTitle", "album"},  {"WM/Year", "date"},
    {"WM/Genre", "genre"},       {"WM/TrackNumber", "track"},
    {"WM/Composer", "composer"}, {"WM/AlbumArtist", "album_artist"},
};

// Case-insensitive; a name not in the table passes through unchanged, so "wm/genre" becomes
// "genre" but "Mood" stays "Mood".
const char *ffmpegTagName(const char *tag) {
  for (const TagName &name : kTagNames)
    if (qstricmp(name.wma, tag) == 0) return name.ffmpeg;
  return tag;
}

}  // namespace

std::unique_ptr<WmaEncoder> WmaEncoder::open(DWORD freq, DWORD chans, DWORD flags, DWORD bitrate,
                                             const std::string &path, DWORD *error) {
  quietLibraryLog();
  *error = BASS_ERROR_CODEC;
  // Accepts 1 to 192000 Hz, mono or stereo, and at least the minimum bitrate; every return up to
  // the file step reports BASS_ERROR_CODEC.
  if (freq == 0 || freq > 192000 || (chans != 1 && chans != 2) || bitrate < kMinimumBitrate)
    return nullptr;
  std::unique_ptr<WmaEncoder> encoder(new WmaEncoder);
  encoder->tagsAllowed_ = (flags & BASS_WMA_ENCODE_TAGS) != 0;
  encoder->inRate_ = static_cast<int>(freq);
  encoder->inChannels_ = static_cast<int>(chans);
  // The 8-bit flag selects unsigned 8-bit input; anything else is 16-bit.
  encoder->inBits_ = (flags & BASS_SAMPLE_8BITS) ? 8 : 16;

  const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  if (!codec) return nullptr;
  AVFormatContext *output = nullptr;
  if (avformat_alloc_output_context2(&output, nullptr, "asf", path.c_str()) < 0) return nullptr;
  encoder->output_.reset(output);
  encoder->codec_.reset(avcodec_alloc_context3(codec));
  encoder->frame_.reset(av_frame_alloc());
  encoder->packet_.reset(av_packet_alloc());
  AVCodecContext *c = encoder->codec_.get();
  if (!c || !encoder->frame_ || !encoder->packet_) return nullptr;
  // Planar float, the same format the resampler produces and the FIFO holds.
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = static_cast<int>(freq);
  av_channel_layout_default(&c->ch_layout, static_cast<int>(chans));
  c->bit_rate = bitrate;
  // One tick per sample, so a frame's pts is the count of samples encoded before it.
  c->time_base = AVRational{1, c->sample_rate};
  if (encoder->output_->oformat->flags & AVFMT_GLOBALHEADER)
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return nullptr;

  encoder->stream_ = avformat_new_stream(output, nullptr);
  if (!encoder->stream_ || avcodec_parameters_from_context(encoder->stream_->codecpar, c) < 0)
    return nullptr;
  encoder->stream_->time_base = c->time_base;
  // Sized for one codec frame to start; av_audio_fifo_write grows it as needed.
  encoder->fifo_.reset(
      av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, static_cast<int>(chans), c->frame_size));
  if (!encoder->fifo_ || !encoder->setUpConverter()) return nullptr;

  *error = BASS_ERROR_CREATE;
  // FFmpeg opens the temporary again by its name: a program ending on
  // another thread meanwhile waits until it is open, so that its clean-up
  // removes the file written, not one about to be made again.
  const base::FatalSignalsBlocked blocked;
  // The pending file is made and closed so avio_open can open it by its path; a failure here
  // reports BASS_ERROR_CREATE.
  if (!encoder->file_.create(path) || !encoder->file_.close() ||
      avio_open(&output->pb, encoder->file_.path().c_str(), AVIO_FLAG_WRITE) < 0)
    return nullptr;
  *error = BASS_OK;
  return encoder;
}

WmaEncoder::~WmaEncoder() {
  // An encoder never closed is closed here, so its file is committed or discarded.
  if (!closed_) close();
  av_dict_free(&tags_);
}

bool WmaEncoder::setUpConverter() {
  // Drops the previous converter before setInput builds a new one.
  swr_.reset();
  AVChannelLayout inLayout{};
  av_channel_layout_default(&inLayout, inChannels_);
  const AVSampleFormat inFormat = inBits_ == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  SwrContext *swr = nullptr;
  // The output side is fixed to the codec's layout, planar float and rate; only the input side
  // follows inRate_, inChannels_ and inBits_.
  const int made =
      swr_alloc_set_opts2(&swr, &codec_->ch_layout, AV_SAMPLE_FMT_FLTP, codec_->sample_rate,
                          &inLayout, inFormat, inRate_, 0, nullptr);
  swr_.reset(swr);
  av_channel_layout_uninit(&inLayout);
  return made >= 0 && swr_init(swr_.get()) >= 0;
}

bool WmaEncoder::setInput(DWORD freq, DWORD chans, DWORD flags) {
  // Accepts up to 8 channels at up to 384000 Hz, wider than open, since only the converter's input
  // changes.
  if (started_ || freq == 0 || freq > 384000 || chans == 0 || chans > 8) return false;
  inRate_ = static_cast<int>(freq);
  inChannels_ = static_cast<int>(chans);
  inBits_ = (flags & BASS_SAMPLE_8BITS) ? 8 : 16;
  return setUpConverter();
}

bool WmaEncoder::setTag(const char *tag, const char *text) {
  if (!tagsAllowed_ || started_ || !tag) return false;
  // An empty name closes the tag list; later setTag calls return false.
  if (!*tag) {  // the end of the tags
    tagsAllowed_ = false;
    return true;
  }
  // Text goes from the ANSI code page to UTF-8; null text sets an empty value, and a repeated tag
  // replaces the earlier one.
  const QByteArray value = fromAnsi(QByteArray(text ? text : "")).toUtf8();
  return av_dict_set(&tags_, ffmpegTagName(tag), value.constData(), 0) >= 0;
}

bool WmaEncoder::startFile() {
  // Runs once; later calls return the outcome of the first header write.
  if (started_) return !failed_;
  started_ = true;
  av_dict_copy(&output_->metadata, tags_, 0);
  if (avformat_write_header(output_.get(), nullptr) < 0) failed_ = true;
  return !failed_;
}

bool WmaEncoder::write(const void *data, DWORD length) {
  if (closed_ || failed_ || !startFile()) return false;
  const int frameBytes = inChannels_ * inBits_ / 8;
  // A trailing partial frame is dropped: stereo 16-bit input of 4097 bytes gives 1024 samples.
  const int inSamples = static_cast<int>(length / static_cast<DWORD>(frameBytes));
  if (inSamples == 0) return true;
  // An upper bound that includes samples the resampler still holds.
  const int outCapacity = swr_get_out_samples(swr_.get(), inSamples);
  const int channels = codec_->ch_layout.nb_channels;
  // One float buffer split into a plane of outCapacity samples per channel.
  planeStore_.resize(static_cast<std::size_t>(outCapacity) * channels);
  planes_.resize(static_cast<std::size_t>(channels));
  for (int c = 0; c < channels; ++c)
    planes_[c] = reinterpret_cast<std::uint8_t *>(planeStore_.data() +
                                                  static_cast<std::size_t>(c) * outCapacity);
  const auto *in = static_cast<const std::uint8_t *>(data);
  const int converted = swr_convert(swr_.get(), planes_.data(), outCapacity, &in, inSamples);
  // A block that cannot be written spoils the whole file.
  if (converted < 0 ||
      av_audio_fifo_write(fifo_.get(), reinterpret_cast<void **>(planes_.data()), converted) <
          converted ||
      !encodeFifo(false))
    failed_ = true;
  return !failed_;
}

bool WmaEncoder::encodeFifo(bool final) {
  // 2048 when the codec reports no fixed frame size.
  const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 2048;
  AVFrame *frame = frame_.get();
  // Full frames only, unless final, which also takes the remainder.
  while (av_audio_fifo_size(fifo_.get()) >= frameSize ||
         (final && av_audio_fifo_size(fifo_.get()) > 0)) {
    av_frame_unref(frame);
    frame->nb_samples = frameSize;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = codec_->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec_->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    const int got =
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void **>(frame->data), frameSize);
    // With 300 samples left and frames of 2048, 1748 zeros follow on each channel.
    if (got < frameSize) {  // the last frame: silence after the end
      for (int c = 0; c < frame->ch_layout.nb_channels; ++c)
        std::memset(reinterpret_cast<float *>(frame->data[c]) + got, 0,
                    sizeof(float) * static_cast<std::size_t>(frameSize - got));
    }
    // pts counts the padding too, so timestamps stay contiguous.
    frame->pts = samplesEncoded_;
    samplesEncoded_ += frameSize;
    if (!encodeFrame(frame)) return false;
  }
  return true;
}

bool WmaEncoder::encodeFrame(AVFrame *frame) {
  if (avcodec_send_frame(codec_.get(), frame) < 0) return false;
  for (;;) {
    const int result = avcodec_receive_packet(codec_.get(), packet_.get());
    // EAGAIN means the encoder wants more input; EOF comes after the nullptr flush.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    // The muxer may change the stream's time base when writing the header, so packet times are
    // converted.
    av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    if (av_interleaved_write_frame(output_.get(), packet_.get()) < 0) return false;
  }
}

bool WmaEncoder::close() {
  // A second close does nothing and returns false.
  if (closed_) return false;
  closed_ = true;
  if (!output_ || !output_->pb) return false;  // the file was never opened
  // The header is written here if no block came, so an empty input still makes a file.
  bool ok = !failed_ && startFile();
  if (ok) {
    // What the converter still holds, then the last partial frame.
    const int channels = codec_->ch_layout.nb_channels;
    // With no new input, the count is what the resampler still buffers.
    const int left = swr_get_out_samples(swr_.get(), 0);
    if (left > 0) {
      planeStore_.resize(static_cast<std::size_t>(left) * channels);
      planes_.resize(static_cast<std::size_t>(channels));
      for (int c = 0; c < channels; ++c)
        planes_[c] = reinterpret_cast<std::uint8_t *>(planeStore_.data() +
                                                      static_cast<std::size_t>(c) * left);
      const int got = swr_convert(swr_.get(), planes_.data(), left, nullptr, 0);
      if (got > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void **>(planes_.data()), got);
    }
    // encodeFrame(nullptr) flushes the encoder's remaining packets.
    ok = encodeFifo(true) && encodeFrame(nullptr);
    // The trailer is written whatever the flush gave; either failure makes the close fail.
    ok = av_write_trailer(output_.get()) == 0 && ok;
  }
  // The output is closed whether or not encoding succeeded.
  ok = avio_closep(&output_->pb) == 0 && ok;
  if (!ok) {
    // A failed close discards the pending file, so nothing is left and an older file of the name
    // stays.
    file_.discard();
    return false;
  }
  return static_cast<bool>(file_.commit());
}

}  // namespace varelune::audio
