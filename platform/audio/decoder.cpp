#include "platform/audio/decoder.h"

#include "platform/audio/bass.h"
#include "platform/audio/ffmpeglog.h"
#include "platform/audio/formatchecks.h"
#include "platform/audio/integrity.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace varelune::audio {

namespace {

// Codecs whose container's sample count is the decoded sample count.
bool isLosslessWithExactCount(AVCodecID id) {
  if (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT) return true;
  switch (id) {
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_WAVPACK:
    case AV_CODEC_ID_TTA:
    case AV_CODEC_ID_APE:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_SHORTEN:
      return true;
    default:
      return false;
  }
}

// Codecs whose streams carry checks of their data (frame CRCs), which
// FFmpeg's decoders apply when asked to.
bool carriesChecks(AVCodecID id) {
  return id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_WAVPACK || id == AV_CODEC_ID_TTA ||
         id == AV_CODEC_ID_APE;
}

bool isLossless(AVCodecID id) {
  return isLosslessWithExactCount(id) || id == AV_CODEC_ID_MLP || id == AV_CODEC_ID_TRUEHD;
}

// The sample count of a Musepack SV8 stream header ("MPCK", then a packet
// "SH": key, size, CRC, version, samples), which FFmpeg rounds down to
// whole blocks of frames. 0 when it is not there.
std::int64_t musepackSamples(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[64] = {};
  in.read(reinterpret_cast<char *>(head), sizeof head);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (got < 16 || std::memcmp(head, "MPCK", 4) != 0) return 0;
  std::size_t at = 4;
  auto varint = [&](std::int64_t &value) {
    value = 0;
    for (int i = 0; i < 9 && at < got; ++i) {
      const unsigned char byte = head[at++];
      value = (value << 7) | (byte & 0x7F);
      if (!(byte & 0x80)) return true;
    }
    return false;
  };
  while (at + 2 < got) {
    const bool streamHeader = head[at] == 'S' && head[at + 1] == 'H';
    const std::size_t packetStart = at;
    at += 2;
    std::int64_t size = 0;
    if (!varint(size) || size <= 0) return 0;
    if (streamHeader) {
      at += 5;  // CRC and version
      std::int64_t samples = 0;
      return varint(samples) ? samples : 0;
    }
    at = packetStart + static_cast<std::size_t>(size);
  }
  return 0;
}

// Consecutive decode errors after which a stream counts as unreadable.
constexpr int kMaxDecodeErrors = 1000;

}  // namespace

std::unique_ptr<Decoder> Decoder::open(const std::string &path, int *error, Depth depth) {
  quietLibraryLog();
  std::unique_ptr<Decoder> decoder(new Decoder);
  if (!decoder->openFile(path, error, depth)) return nullptr;
  return decoder;
}

Decoder::~Decoder() = default;

bool Decoder::openInput(const std::string &path, int *error) {
  AVFormatContext *context = nullptr;
  // FLAC is read in pieces that its parser cuts into frames: larger pieces
  // cost it less.
  AVDictionary *options = nullptr;
  if (flacStreamInfo(path)) av_dict_set(&options, "raw_packet_size", "65536", 0);
  const int opened = avformat_open_input(&context, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  format_context_.reset(context);
  if (opened < 0) {
    if (opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) || opened == AVERROR(EISDIR))
      *error = BASS_ERROR_FILEOPEN;
    return false;
  }
  return true;
}

void Decoder::setUpChecks(int codecId) {
  const auto id = static_cast<AVCodecID>(codecId);
  checked_ = carriesChecks(id);
  if (carriesChecks(id)) codec_->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
  if (id != AV_CODEC_ID_FLAC) return;
  const AVCodecParameters &parameters = *format_context_->streams[streamIndex_]->codecpar;
  if (const std::optional<FlacStreamInfo> info = flacStreamInfo(parameters))
    flacInfo_ = std::make_unique<FlacStreamInfo>(*info);
  signature_ = FlacSignature::of(parameters);
}

bool Decoder::endAtFailure() {
  if (flacInfo_ && expectedFrames_ > 0 && decodedFrames_ == expectedFrames_) {
    afterStatedSamples_ = true;
    checkWhole();
    return false;
  }
  return markDamaged();
}

bool Decoder::markDamaged() {
  damaged_ = true;
  ended_ = true;
  pendingSize_ = 0;
  pendingOffset_ = 0;
  return false;
}

void Decoder::checkWhole() {
  if (wholeChecked_ || damaged_) return;
  wholeChecked_ = true;
  bool whole = true;
  if (signature_ && !signature_->matches()) whole = false;
  if (expectedFrames_ >= 0 && decodedFrames_ != expectedFrames_) whole = false;
  if (formatChecks_ && !formatChecks_->whole()) whole = false;
  if (!whole) markDamaged();
}

bool Decoder::openFile(const std::string &path, int *error, Depth depth) {
  *error = BASS_ERROR_FORMAT;
  if (!openInput(path, error)) return false;
  if (avformat_find_stream_info(format_context_.get(), nullptr) < 0) return false;
  const AVCodec *codec = nullptr;
  streamIndex_ = av_find_best_stream(format_context_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (streamIndex_ < 0 || !codec) return false;
  // Only the audio stream is demuxed (no cover art, no video).
  for (unsigned i = 0; i < format_context_->nb_streams; ++i)
    if (static_cast<int>(i) != streamIndex_) format_context_->streams[i]->discard = AVDISCARD_ALL;

  AVStream *stream = format_context_->streams[streamIndex_];
  codec_.reset(avcodec_alloc_context3(codec));
  packet_.reset(av_packet_alloc());
  frame_.reset(av_frame_alloc());
  if (!codec_ || !packet_ || !frame_) {
    *error = BASS_ERROR_MEM;
    return false;
  }
  if (avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0) return false;
  codec_->pkt_timebase = stream->time_base;
  setUpChecks(stream->codecpar->codec_id);
  if (avcodec_open2(codec_.get(), codec, nullptr) < 0) return false;
  FormatChecks::Opened opened = FormatChecks::Opened::Fine;
  formatChecks_ = FormatChecks::open(
      stream->codecpar->codec_id,
      format_context_->iformat ? format_context_->iformat->name : nullptr, path, &opened);
  if (opened == FormatChecks::Opened::Damaged) {
    *error = BASS_ERROR_DAMAGED;
    return false;
  }

  format_.rate = codec_->sample_rate;
  format_.channels = codec_->ch_layout.nb_channels;
  if (format_.rate <= 0 || format_.channels <= 0) return false;
  const AVSampleFormat sampleFormat = codec_->sample_fmt;
  format_.bits = (sampleFormat == AV_SAMPLE_FMT_U8 || sampleFormat == AV_SAMPLE_FMT_U8P) ? 8 : 16;
  const AVCodecID id = stream->codecpar->codec_id;
  if (isLossless(id)) {
    format_.sourceBits = stream->codecpar->bits_per_raw_sample;
    if (format_.sourceBits == 0) format_.sourceBits = stream->codecpar->bits_per_coded_sample;
  }
  // Deep integer samples arrive left-aligned in 32 bits; float ones are
  // not kept (no target here holds them as they are).
  if (depth == Depth::Source && format_.sourceBits > 16 &&
      (sampleFormat == AV_SAMPLE_FMT_S32 || sampleFormat == AV_SAMPLE_FMT_S32P))
    format_.bits = format_.sourceBits > 24 ? 32 : 24;
  // 8-bit FLAC and WavPack arrive shifted into 16 bits: back to 8, exactly,
  // so that a lossless target keeps the source's depth.
  if (depth == Depth::Source && format_.sourceBits == 8 &&
      (id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_WAVPACK) &&
      (sampleFormat == AV_SAMPLE_FMT_S16 || sampleFormat == AV_SAMPLE_FMT_S16P))
    format_.bits = 8;

  std::int64_t samples = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    samples = av_rescale_q(stream->duration, stream->time_base, AVRational{1, format_.rate});
    lengthExact_ = isLosslessWithExactCount(id);
  } else if (format_context_->duration != AV_NOPTS_VALUE && format_context_->duration > 0) {
    samples = av_rescale(format_context_->duration, format_.rate, AV_TIME_BASE);
  }
  if (id == AV_CODEC_ID_MUSEPACK8 && samples <= 0) samples = musepackSamples(path);
  // A 24-bit FLAC delivered at 24 bits is signed by its output as it is.
  if (signature_ && flacInfo_ && flacInfo_->bits == 24 && format_.bits == 24)
    signature_->signDelivered();
  // A checked stream that gives more or fewer samples than it says is cut
  // or damaged where no CRC looked.
  if (checked_ && lengthExact_) expectedFrames_ = samples;
  if (formatChecks_ && formatChecks_->samples() >= 0) expectedFrames_ = formatChecks_->samples();
  lengthBytes_ = static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 0)) *
                 static_cast<std::uint64_t>(format_.frameBytes());
  *error = BASS_OK;
  return true;
}

bool Decoder::setUpConverter() {
  inputFormat_ = frame_->format;
  inputRate_ = frame_->sample_rate;
  inputChannels_ = frame_->ch_layout.nb_channels;
  const AVSampleFormat output = format_.bits == 8    ? AV_SAMPLE_FMT_U8
                                : format_.bits == 16 ? AV_SAMPLE_FMT_S16
                                                     : AV_SAMPLE_FMT_S32;
  directCopy_ =
      inputFormat_ == output && inputRate_ == format_.rate && inputChannels_ == format_.channels;
  swr_.reset();
  if (directCopy_) return true;

  AVChannelLayout inLayout{}, outLayout{};
  if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&inLayout, inputChannels_);
  else
    av_channel_layout_copy(&inLayout, &frame_->ch_layout);
  if (inputChannels_ == format_.channels)
    av_channel_layout_copy(&outLayout, &inLayout);
  else
    av_channel_layout_default(&outLayout, format_.channels);
  SwrContext *swr = nullptr;
  const int made =
      swr_alloc_set_opts2(&swr, &outLayout, output, format_.rate, &inLayout,
                          static_cast<AVSampleFormat>(inputFormat_), inputRate_, 0, nullptr);
  swr_.reset(swr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  return made >= 0 && swr_init(swr_.get()) >= 0;
}

// The next decoded frame in frame_; false at the end of the stream. A
// checked stream ends at its first damaged packet; others skip such packets.
bool Decoder::decodeFrame() {
  if (damaged_ || afterStatedSamples_) return false;
  int errors = 0;
  for (;;) {
    int result = avcodec_receive_frame(codec_.get(), frame_.get());
    if (result == 0) {
      if (frame_->nb_samples <= 0) {
        av_frame_unref(frame_.get());
        continue;
      }
      decodedFrames_ += frame_->nb_samples;
      if (signature_) signature_->add(*frame_);
      if (formatChecks_ && !formatChecks_->add(*frame_)) return markDamaged();
      if (frame_->format != inputFormat_ || frame_->sample_rate != inputRate_ ||
          frame_->ch_layout.nb_channels != inputChannels_) {
        if (!setUpConverter()) return false;
      }
      return true;
    }
    if (result == AVERROR_EOF || (flushing_ && result == AVERROR(EAGAIN))) {
      if (checked_) checkWhole();
      return false;
    }
    if (result != AVERROR(EAGAIN) && checked_) return endAtFailure();
    if (flushing_) return false;
    if (result != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors) return false;
    // The codec wants input: the next packet of our stream.
    for (;;) {
      result = av_read_frame(format_context_.get(), packet_.get());
      if (result < 0) {  // the end, or a read error: either ends the stream
        if (result != AVERROR_EOF && checked_) return endAtFailure();
        flushing_ = true;
        avcodec_send_packet(codec_.get(), nullptr);
        break;
      }
      if (packet_->stream_index != streamIndex_) {
        av_packet_unref(packet_.get());
        continue;
      }
      if (flacInfo_ &&
          flacFrameDisagrees(packet_->data, static_cast<std::size_t>(packet_->size), *flacInfo_)) {
        av_packet_unref(packet_.get());
        formatChanged_ = true;
        return markDamaged();
      }
      // A FLAC frame whose CRC holds here spares the decoder its slower
      // look; any other packet it checks itself.
      if (flacInfo_) {
        const bool holds =
            flacFrameCrcHolds(packet_->data, static_cast<std::size_t>(packet_->size));
        codec_->err_recognition = holds ? codec_->err_recognition & ~AV_EF_CRCCHECK
                                        : codec_->err_recognition | AV_EF_CRCCHECK;
      }
      result = avcodec_send_packet(codec_.get(), packet_.get());
      av_packet_unref(packet_.get());
      if (result < 0 && checked_) return endAtFailure();
      if (result < 0 && ++errors > kMaxDecodeErrors) return false;
      if (result < 0) continue;  // a damaged packet is skipped
      break;
    }
  }
}

int Decoder::convert(std::uint8_t *out, int capacityFrames, const std::uint8_t **in, int inFrames) {
  if (format_.bits != 24) {
    if (!directCopy_) return swr_convert(swr_.get(), &out, capacityFrames, in, inFrames);
    const int frames = std::min(inFrames, capacityFrames);
    std::memcpy(out, in[0], static_cast<std::size_t>(frames) * format_.frameBytes());
    return frames;
  }
  // 24 bits: the high three bytes of 32-bit samples, straight from the
  // frame or from the converter.
  int frames = std::min(inFrames, capacityFrames);
  const std::int32_t *wide = nullptr;
  if (directCopy_) {
    wide = reinterpret_cast<const std::int32_t *>(in[0]);
  } else {
    const std::size_t samples = static_cast<std::size_t>(capacityFrames) * format_.channels;
    if (wide_.size() < samples) wide_.resize(samples);
    auto *converted = reinterpret_cast<std::uint8_t *>(wide_.data());
    frames = swr_convert(swr_.get(), &converted, capacityFrames, in, inFrames);
    wide = wide_.data();
  }
  if (frames <= 0) return frames;
  const std::size_t count = static_cast<std::size_t>(frames) * format_.channels;
  packHigh24(wide, count, out);
  if (signature_) signature_->addDelivered(out, count * 3);
  return frames;
}

std::size_t Decoder::convertFrame(std::uint8_t *out, int capacityFrames) {
  const int frames =
      convert(out, capacityFrames, const_cast<const std::uint8_t **>(frame_->extended_data),
              frame_->nb_samples);
  av_frame_unref(frame_.get());
  return frames > 0 ? static_cast<std::size_t>(frames) : 0;
}

std::size_t Decoder::takePending(std::uint8_t *out, std::size_t bytes) {
  const std::size_t n = std::min(bytes, pendingSize_);
  if (n == 0) return 0;
  std::memcpy(out, pending_.data() + pendingOffset_, n);
  pendingOffset_ += n;
  pendingSize_ -= n;
  if (pendingSize_ == 0) pendingOffset_ = 0;
  return n;
}

// Decodes until something is pending or the stream has ended.
void Decoder::fillPending() {
  const std::size_t frameBytes = static_cast<std::size_t>(format_.frameBytes());
  while (pendingSize_ == 0 && !ended_) {
    if (!decodeFrame()) {
      if (damaged_) break;
      // A resampling converter may still hold samples.
      int left = swr_ ? swr_get_out_samples(swr_.get(), 0) : 0;
      if (left > 0) {
        pending_.resize(std::max(pending_.size(), static_cast<std::size_t>(left) * frameBytes));
        std::uint8_t *out = pending_.data();
        const int got = convert(out, left, nullptr, 0);
        pendingOffset_ = 0;
        pendingSize_ = got > 0 ? static_cast<std::size_t>(got) * frameBytes : 0;
        swr_.reset();
        inputFormat_ = -1;
        if (pendingSize_ > 0) continue;
      }
      ended_ = true;
      break;
    }
    const int expected =
        directCopy_ ? frame_->nb_samples : swr_get_out_samples(swr_.get(), frame_->nb_samples);
    const std::size_t need = static_cast<std::size_t>(std::max(expected, 0)) * frameBytes;
    if (pending_.size() < need) pending_.resize(need);
    pendingOffset_ = 0;
    pendingSize_ = convertFrame(pending_.data(), expected) * frameBytes;
  }
}

std::size_t Decoder::read(std::uint8_t *out, std::size_t bytes) {
  const std::size_t frameBytes = static_cast<std::size_t>(format_.frameBytes());
  bytes -= bytes % frameBytes;
  std::size_t filled = takePending(out, bytes);
  while (filled < bytes) {
    if (pendingSize_ == 0) {
      if (ended_) break;
      // Whole frames that fit go straight into the caller's buffer.
      if (decodeFrame()) {
        const int room = static_cast<int>((bytes - filled) / frameBytes);
        const int expected =
            directCopy_ ? frame_->nb_samples : swr_get_out_samples(swr_.get(), frame_->nb_samples);
        if (expected <= room) {
          filled += convertFrame(out + filled, room) * frameBytes;
          continue;
        }
        const std::size_t need = static_cast<std::size_t>(expected) * frameBytes;
        if (pending_.size() < need) pending_.resize(need);
        pendingOffset_ = 0;
        pendingSize_ = convertFrame(pending_.data(), expected) * frameBytes;
      } else {
        flushing_ = true;
        fillPending();  // drains a converter, or marks the end
      }
    }
    filled += takePending(out + filled, bytes - filled);
  }
  // Look one frame ahead, so that the end is known with the last byte.
  if (pendingSize_ == 0 && !ended_) fillPending();
  return filled;
}

std::uint64_t Decoder::skip(std::uint64_t bytes) {
  std::vector<std::uint8_t> scratch(1 << 16);
  std::uint64_t skipped = 0;
  while (skipped < bytes && !atEnd()) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes - skipped, scratch.size()));
    const std::size_t got = read(scratch.data(), want);
    if (got == 0) break;
    skipped += got;
  }
  return skipped;
}

}  // namespace varelune::audio
