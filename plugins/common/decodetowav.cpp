/*
 * Decodes one audio stream with FFmpeg and writes it as PCM WAV. A placeholder header goes first,
 * then the interleaved samples as each packet decodes, then the real header over the placeholder.
 * Formats with frame checks decode with CRC checking on. They fail on the first bad frame, or on a
 * sample count that differs from the stated length. Other formats skip bad packets with a warning.
 * decodeInto turns the Status into an adapter exit and commits the output only on success.
 */
#include "plugins/common/decodetowav.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include "platform/base/damagedsource.h"
#include "platform/base/ffmpegptr.h"
#include "platform/base/leadingtags.h"
#include "plugins/common/shortenheader.h"
#include "plugins/common/wavformat.h"

namespace varelune::plugins {

namespace {

std::string avText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// What a file of a demuxer with checks begins with, after ID3v2 tags.
const char *signatureOf(const char *demuxer) {
  // Only "tta" has a signature here; for any other demuxer, headerDamaged answers false.
  return std::string(demuxer) == "tta" ? "TTA1" : nullptr;
}

// A file that says it is of the format but that FFmpeg cannot open: its
// header fails its own CRC, or its fields make no sense.
bool headerDamaged(const std::string &path, const char *demuxer) {
  // A file that FFmpeg rejected as invalid data counts as damaged only when its first four bytes
  // after any ID3v2 tags still match the signature. A failed open or a short read counts as not
  // damaged.
  const char *signature = signatureOf(demuxer);
  if (!signature) return false;
  const base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char start[4] = {};
  return fd && base::readAllAt(fd.get(), base::leadingId3v2Length(fd.get()), start, sizeof start) &&
         std::memcmp(start, signature, sizeof start) == 0;
}

Status damagedSource(const std::string &why) {
  return Status::failure(base::kExitSourceDamaged, why);
}

bool carriesChecks(AVCodecID id) {
  return id == AV_CODEC_ID_TTA || id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_WAVPACK ||
         id == AV_CODEC_ID_APE;
}

// The packed format is asked for, so planar and interleaved layouts map alike. A 32-bit container
// with 24 raw bits is written as 24-bit. Float and other formats give 0, which decodeToWav
// refuses.
int bitsOf(const AVCodecContext &codec) {
  switch (av_get_packed_sample_fmt(codec.sample_fmt)) {
    case AV_SAMPLE_FMT_U8:
      return 8;
    case AV_SAMPLE_FMT_S16:
      return 16;
    case AV_SAMPLE_FMT_S32:
      return codec.bits_per_raw_sample == 24 ? 24 : 32;
    default:
      return 0;
  }
}

// Interleaves one decoded frame into little-endian PCM of `bits`.
void appendFrame(const AVFrame &frame, int channels, int bits, std::vector<uint8_t> &out) {
  // The bytes per sample, in and out, decide how much of each sample is copied. For 24-bit stereo
  // in 4-byte samples, skip is 1 and bytes 1 to 3 of each sample are kept, so a frame of 1152
  // samples gives 1152 x 2 x 3 = 6912 bytes.
  const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame.format));
  const int inBytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame.format));
  const int outBytes = bits / 8;
  out.clear();
  out.reserve(static_cast<size_t>(frame.nb_samples) * channels * outBytes);
  for (int i = 0; i < frame.nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      const uint8_t *sample =
          planar ? frame.extended_data[c] + static_cast<size_t>(i) * inBytes
                 : frame.extended_data[0] + (static_cast<size_t>(i) * channels + c) * inBytes;
      // 24-bit sources arrive in the high bits of 32-bit samples.
      const int skip = inBytes - outBytes;
      for (int b = skip; b < inBytes; ++b) out.push_back(sample[b]);
    }
  }
}

}  // namespace

Status decodeToWav(const std::string &inputPath, const char *demuxer,
                   const std::string &outputPath) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext *rawFormat = nullptr;
  const AVInputFormat *inputFormat = av_find_input_format(demuxer);
  // "file:" keeps a name such as "a:b.tta" from being read as a protocol.
  const std::string url = "file:" + inputPath;
  int error = avformat_open_input(&rawFormat, url.c_str(), inputFormat, nullptr);
  if (error == AVERROR_INVALIDDATA && headerDamaged(inputPath, demuxer))
    return damagedSource(inputPath + ": its header fails its CRC");
  if (error < 0) return Status::failure(1, "cannot read " + inputPath + ": " + avText(error));
  base::AvFormatPtr format(rawFormat);
  if ((error = avformat_find_stream_info(format.get(), nullptr)) < 0)
    return Status::failure(1, inputPath + " is not a readable " + demuxer + " file");

  const AVCodec *decoder = nullptr;
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return Status::failure(1, inputPath + " holds no audio");
  base::AvCodecPtr codec(avcodec_alloc_context3(decoder));
  avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar);
  // A format with frame CRCs is checked as it decodes: a damaged frame
  // fails the whole file instead of being skipped.
  const bool checked = carriesChecks(decoder->id);
  if (checked) codec->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
  if ((error = avcodec_open2(codec.get(), decoder, nullptr)) < 0)
    return Status::failure(1, "cannot decode " + inputPath + ": " + avText(error));

  PcmFormat pcm;
  pcm.channels = codec->ch_layout.nb_channels;
  pcm.rate = static_cast<uint32_t>(codec->sample_rate);
  pcm.bits = bitsOf(*codec);
  // A zero bit depth from bitsOf, no channels or no rate are refused before the output is touched.
  if (pcm.bits == 0 || pcm.channels < 1 || pcm.rate == 0)
    return Status::failure(1, inputPath + ": unsupported sample format");

  base::UniqueFd out(open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!out) return Status::failure(1, "cannot write " + outputPath);
  // A header with a zero data size comes first, so the samples start after it; it is rewritten
  // once the size is known.
  auto header = canonicalWavHeader(pcm, 0);
  if (!writeAll(out.get(), header.data(), header.size()))
    return Status::failure(1, "cannot write " + outputPath);

  base::AvPacketPtr packet(av_packet_alloc());
  base::AvFramePtr frame(av_frame_alloc());
  std::vector<uint8_t> bytes;
  uint64_t dataBytes = 0;
  int damaged = 0;
  int64_t frames = 0;
  // Takes every frame the decoder has ready. EAGAIN or EOF ends the batch normally, and any other
  // code counts one damaged packet. It fails only when a write fails, and it counts samples per
  // channel in frames.
  auto drain = [&]() -> bool {
    int got = 0;
    while ((got = avcodec_receive_frame(codec.get(), frame.get())) == 0) {
      appendFrame(*frame, pcm.channels, pcm.bits, bytes);
      if (!writeAll(out.get(), bytes.data(), bytes.size())) return false;
      dataBytes += bytes.size();
      frames += frame->nb_samples;
    }
    if (got != AVERROR(EAGAIN) && got != AVERROR_EOF) ++damaged;
    return true;
  };
  bool ended = false;
  while (!ended) {
    error = av_read_frame(format.get(), packet.get());
    // At the end, a null packet flushes the decoder, and the drain that follows collects its last
    // frames before the loop stops.
    if (error == AVERROR_EOF) {
      ended = true;
      avcodec_send_packet(codec.get(), nullptr);
    } else if (error < 0) {
      return Status::failure(1, "cannot read " + inputPath + ": " + avText(error));
    } else {
      // Packets of other streams are released without decoding; a packet the decoder refuses
      // counts as damaged.
      if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) < 0)
        ++damaged;
      av_packet_unref(packet.get());
    }
    if (!drain()) return Status::failure(1, "cannot write " + outputPath);
    // Formats with checks stop at the first damage; the others go on and only warn at the end.
    if (checked && damaged > 0) return damagedSource(inputPath + ": a frame fails its CRC");
  }
  // Samples beyond or short of what the file says were not checked by any CRC.
  const AVStream *audio = format->streams[stream];
  // The stated length in samples: a duration of 2000 in a time base of 1/1000 at 44100 Hz gives
  // 88200.
  const int64_t stated = audio->duration > 0
                             ? av_rescale_q(audio->duration, audio->time_base,
                                            AVRational{1, static_cast<int>(pcm.rate)})
                             : 0;
  if (checked && stated > 0 && frames != stated)
    return damagedSource(inputPath + ": " + std::to_string(frames) + " of " +
                         std::to_string(stated) + " samples decoded");
  // A Shorten file states its samples only in the WAV header it stores.
  if (const std::int64_t stored =
          std::string(demuxer) == "shn" ? shortenStatedSamples(inputPath) : -1;
      stored >= 0 && frames != stored)
    return damagedSource(inputPath + ": " + std::to_string(frames) + " of the " +
                         std::to_string(stored) + " samples its WAV header states decoded");
  // Damage with no sample written fails even for formats without checks.
  if (dataBytes == 0 && damaged > 0)
    return Status::failure(1, inputPath + " is damaged: no audio could be decoded");
  if (damaged > 0)
    std::fprintf(stderr, "warning: %d damaged packets skipped in %s\n", damaged, inputPath.c_str());

  // An odd data size, such as three 8-bit mono samples, gets one zero byte so that the data chunk
  // ends on an even offset.
  if (dataBytes & 1) {
    const uint8_t pad = 0;
    if (!writeAll(out.get(), &pad, 1)) return Status::failure(1, "cannot write " + outputPath);
  }
  // The header is rebuilt with the counted data size and written over the placeholder at offset 0.
  header = canonicalWavHeader(pcm, dataBytes);
  // Whole only once flushed and closed without an error.
  if (!base::writeAllAt(out.get(), 0, header.data(), header.size()) || fsync(out.get()) != 0 ||
      !out.reset())
    return Status::failure(1, "cannot write " + outputPath);
  return Status::success();
}

// A damaged source and any other failure go to the adapter's damaged and fail messages without a
// commit; only success commits the pending output.
int decodeInto(const Adapter &adapter, const std::string &inputPath, const char *demuxer,
               PendingFile &output) {
  const Status done = decodeToWav(inputPath, demuxer, output.path());
  if (done.code == base::kExitSourceDamaged) return adapter.damaged(done.message);
  if (!done) return adapter.fail(done.message);
  return adapter.commit(output);
}

}  // namespace varelune::plugins
