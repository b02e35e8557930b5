/*
 * Decompresses and verifies APE files with FFmpeg's APE decoder, with ApeFileCheck deciding what
 * is valid. Both public functions first open the file and check its MD5 through openApe, before
 * any output exists. decodeAll then feeds packets to the decoder and passes each decoded frame to
 * check.add, which interleaves it as stored and checks frame CRCs. The result goes to a sink: the
 * output file when decompressing, a discarding lambda when verifying. Decompression writes a WAV
 * header before the PCM and the stored trailer after, and the output appears only on commit.
 */
#include "platform/ape/apedecode.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ape/apecheck.h"
#include "platform/ape/apeformat.h"
#include "platform/ape/errors.h"
#include "platform/ape/fileio.h"
#include "platform/ape/wavinput.h"
#include "platform/base/ffmpegptr.h"

namespace varelune::ape {
namespace {

using PcmSink = std::function<bool(const std::uint8_t *, std::size_t)>;

// Decodes the whole file with FFmpeg, hands the PCM to the sink, and checks
// each frame's CRC against the stored one and the block count.
int decodeAll(const std::string &path, ApeFileCheck &check, const PcmSink &sink,
              ProgressReporter &progress) {
  const ApeFileLayout &layout = check.layout();
  AVFormatContext *rawFormat = nullptr;
  // The APE demuxer is named rather than probed for.
  if (avformat_open_input(&rawFormat, path.c_str(), av_find_input_format("ape"), nullptr) < 0) {
    return kErrorInvalidInputFile;
  }
  base::AvFormatPtr format(rawFormat);
  // Only the first stream is decoded.
  if (format->nb_streams < 1) return kErrorInvalidInputFile;
  const AVCodecParameters *parameters = format->streams[0]->codecpar;
  const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) return kErrorUnsupportedFileType;
  base::AvCodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    return kErrorInvalidInputFile;
  }
  base::AvPacketPtr packet(av_packet_alloc());
  base::AvFramePtr frame(av_frame_alloc());
  if (!packet || !frame) return kErrorInsufficientMemory;

  std::vector<std::uint8_t> pcm;
  std::uint64_t blocks = 0;
  const std::uint64_t total = layout.totalBlocks();
  // Takes every frame the decoder has ready. EAGAIN and EOF both mean none is left for now, not an
  // error.
  auto drain = [&]() -> int {
    while (true) {
      const int got = avcodec_receive_frame(decoder.get(), frame.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return kSuccess;
      if (got < 0) return kErrorDecompressingFrame;
      blocks += std::uint64_t(frame->nb_samples);
      if (!check.add(*frame, pcm)) return kErrorInvalidChecksum;
      if (!sink(pcm.data(), pcm.size())) return kErrorIoWrite;
      // Progress is clamped so it never reports more than the file's block count.
      progress.update(std::min(blocks, total), total);
      if (progress.killed()) return kErrorUserStoppedProcessing;
    }
  };
  while (true) {
    const int read = av_read_frame(format.get(), packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return kErrorIoRead;
    const int sent = avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    if (sent < 0) return kErrorDecompressingFrame;
    if (const int code = drain(); code != kSuccess) return code;
  }
  // A null packet flushes the decoder, so frames it still buffers reach the final drain.
  avcodec_send_packet(decoder.get(), nullptr);
  if (const int code = drain(); code != kSuccess) return code;
  // The decoder's block count and the check's frame count must both match the layout, so a stream
  // cut short also fails.
  if (blocks != total || !check.complete()) return kErrorDecompressingFrame;
  return kSuccess;
}

// Copies stored bytes of the APE file to the output.
bool copyStored(const InputFile &in, std::uint64_t offset, std::uint64_t count, OutputFile &out) {
  // Works like copying with a checksum, without the hashing; a count of 0 copies nothing.
  std::vector<std::uint8_t> buffer(std::size_t(std::min<std::uint64_t>(count, 1 << 20)));
  while (count > 0) {
    const auto n = std::size_t(std::min<std::uint64_t>(count, buffer.size()));
    if (!in.readAt(offset, buffer.data(), n) || !out.write(buffer.data(), n)) return false;
    offset += n;
    count -= n;
  }
  return true;
}

// The file's own checks that need no decoding, before any output exists.
int openApe(const std::string &path, ApeFileCheck &check) {
  // The MD5 is checked right after the layout. Damaged header fields or stored WAV parts fail
  // before decoding starts.
  if (const int code = check.open(path); code != kSuccess) return code;
  return check.checkMd5();
}

}  // namespace

int decompressApeFile(const std::string &apePath, const std::string &wavPath,
                      ProgressReporter &progress, OutputFile::Replace replace) {
  ApeFileCheck check;
  if (const int code = openApe(apePath, check); code != kSuccess) return code;
  const InputFile &in = check.input();
  const ApeFileLayout &layout = check.layout();

  OutputFile out;
  if (!out.create(wavPath, apePath, replace)) return kErrorInvalidOutputFile;
  const std::uint64_t dataBytes = layout.totalBlocks() * std::uint64_t(layout.blockAlign());
  // A canonical header is made when none is stored or the flag asks for one. Otherwise the stored
  // header is copied byte for byte.
  if (layout.headerDataBytes == 0 || (layout.formatFlags & kFlagCreateWavHeader) != 0) {
    // The RIFF size field holds dataBytes + 36, which must fit 32 bits.
    if (dataBytes > 0xFFFFFFFFu - 36) return kErrorInputFileTooLarge;
    const std::string header = canonicalWavHeader(layout.channels, layout.bitsPerSample,
                                                  layout.sampleRate, std::uint32_t(dataBytes));
    if (!out.write(header.data(), header.size())) return kErrorIoWrite;
  } else if (!copyStored(in, layout.headerDataOffset(), layout.headerDataBytes, out)) {
    return kErrorIoWrite;
  }
  progress.update(0, layout.totalBlocks());
  const PcmSink sink = [&out](const std::uint8_t *pcm, std::size_t bytes) {
    return out.write(pcm, bytes);
  };
  if (const int code = decodeAll(apePath, check, sink, progress); code != kSuccess) return code;
  if (!copyStored(in, layout.terminatingDataOffset(), layout.terminatingDataBytes, out)) {
    return kErrorIoWrite;
  }
  if (progress.killed()) return kErrorUserStoppedProcessing;
  if (!out.commit()) return out.targetExisted() ? kErrorInvalidOutputFile : kErrorIoWrite;
  progress.finish();
  return kSuccess;
}

int verifyApeFile(const std::string &apePath, ProgressReporter &progress) {
  ApeFileCheck check;
  if (const int code = openApe(apePath, check); code != kSuccess) return code;
  progress.update(0, check.layout().totalBlocks());
  // Verification runs the same decode and checks, and only drops the PCM.
  const PcmSink discard = [](const std::uint8_t *, std::size_t) { return true; };
  if (const int code = decodeAll(apePath, check, discard, progress); code != kSuccess) return code;
  progress.finish();
  return kSuccess;
}

}  // namespace varelune::ape
