#include "platform/ape/apedecode.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ape/apeformat.h"
#include "platform/ape/errors.h"
#include "platform/ape/fileio.h"
#include "platform/ape/hashing.h"
#include "platform/ape/wavinput.h"
#include "platform/base/ffmpegptr.h"

namespace varelune::ape {
namespace {

// Reads logical bytes of the frame area, which is stored as byte-swapped
// 32-bit words counted from its start.
bool readLogical(const InputFile &file, const ApeFileLayout &layout, std::uint64_t logical,
                 std::uint8_t *out, std::size_t count) {
  const std::uint64_t firstWord = logical / 4;
  const std::uint64_t lastWord = (logical + count + 3) / 4;
  std::vector<std::uint8_t> words(std::size_t(lastWord - firstWord) * 4);
  if (layout.frameDataOffset() + lastWord * 4 > layout.fileSize) return false;
  if (!file.readAt(layout.frameDataOffset() + firstWord * 4, words.data(), words.size())) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t at = logical + i - firstWord * 4;
    out[i] = words[std::size_t(at / 4 * 4 + 3 - at % 4)];
  }
  return true;
}

// The CRC each frame stores (without its flag bit).
int readFrameCrcs(const InputFile &file, const ApeFileLayout &layout,
                  std::vector<std::uint32_t> &crcs) {
  const std::uint64_t audioStart = layout.frameDataOffset();
  crcs.resize(layout.totalFrames);
  std::uint64_t previous = 0;
  for (std::uint32_t i = 0; i < layout.totalFrames; ++i) {
    const std::uint64_t entry = i == 0 ? audioStart : layout.seekTable[i];
    if (entry < audioStart || (i > 0 && entry - audioStart <= previous) ||
        entry - audioStart + 4 > layout.frameDataBytes) {
      return kErrorInvalidInputFile;
    }
    previous = entry - audioStart;
    std::uint8_t word[4];
    if (!readLogical(file, layout, previous, word, 4)) return kErrorIoRead;
    crcs[i] = (std::uint32_t(word[0]) << 24 | std::uint32_t(word[1]) << 16 |
               std::uint32_t(word[2]) << 8 | word[3]) &
              0x7FFFFFFFu;
  }
  return kSuccess;
}

// Interleaves one decoded frame into WAV PCM bytes.
void interleave(const AVFrame *frame, int channels, int bits, std::vector<std::uint8_t> &out) {
  const int blocks = frame->nb_samples;
  out.resize(std::size_t(blocks) * channels * (bits / 8));
  std::uint8_t *p = out.data();
  for (int t = 0; t < blocks; ++t) {
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        *p++ = frame->extended_data[c][t];
      } else if (bits == 16) {
        const auto v =
            std::uint16_t(reinterpret_cast<const std::int16_t *>(frame->extended_data[c])[t]);
        *p++ = std::uint8_t(v);
        *p++ = std::uint8_t(v >> 8);
      } else {
        const std::int32_t v =
            reinterpret_cast<const std::int32_t *>(frame->extended_data[c])[t] >> 8;
        *p++ = std::uint8_t(v);
        *p++ = std::uint8_t(v >> 8);
        *p++ = std::uint8_t(v >> 16);
      }
    }
  }
}

using PcmSink = std::function<bool(const std::uint8_t *, std::size_t)>;

// Decodes the whole file with FFmpeg, hands the PCM to the sink, and checks
// each frame's CRC against the stored one.
class FrameChecker {
 public:
  FrameChecker(const ApeFileLayout &layout, const std::vector<std::uint32_t> &crcs)
      : layout_(layout), crcs_(crcs) {}

  // Accounts for decoded PCM; false on a CRC mismatch or too many blocks.
  bool add(const std::uint8_t *pcm, std::size_t bytes) {
    const std::size_t align = std::size_t(layout_.blockAlign());
    while (bytes > 0) {
      if (frame_ >= layout_.totalFrames) return false;
      const std::uint64_t left = layout_.blocksInFrame(frame_) - blocksInFrame_;
      const std::size_t take = std::size_t(std::min<std::uint64_t>(left, bytes / align));
      crc_.update(pcm, take * align);
      blocksInFrame_ += take;
      pcm += take * align;
      bytes -= take * align;
      if (blocksInFrame_ == layout_.blocksInFrame(frame_)) {
        if ((crc_.value() >> 1) != crcs_[frame_]) return false;
        ++frame_;
        blocksInFrame_ = 0;
        crc_ = Crc32();
      }
      if (take == 0 && bytes > 0) return false;
    }
    return true;
  }
  bool complete() const { return frame_ == layout_.totalFrames; }

 private:
  const ApeFileLayout &layout_;
  const std::vector<std::uint32_t> &crcs_;
  std::uint32_t frame_ = 0;
  std::uint64_t blocksInFrame_ = 0;
  Crc32 crc_;
};

int decodeAll(const std::string &path, const ApeFileLayout &layout,
              const std::vector<std::uint32_t> &crcs, const PcmSink &sink,
              ProgressReporter &progress) {
  AVFormatContext *rawFormat = nullptr;
  if (avformat_open_input(&rawFormat, path.c_str(), av_find_input_format("ape"), nullptr) < 0) {
    return kErrorInvalidInputFile;
  }
  base::AvFormatPtr format(rawFormat);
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

  FrameChecker checker(layout, crcs);
  std::vector<std::uint8_t> pcm;
  std::uint64_t blocks = 0;
  const std::uint64_t total = layout.totalBlocks();
  auto drain = [&]() -> int {
    while (true) {
      const int got = avcodec_receive_frame(decoder.get(), frame.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return kSuccess;
      if (got < 0) return kErrorDecompressingFrame;
      interleave(frame.get(), layout.channels, layout.bitsPerSample, pcm);
      blocks += std::uint64_t(frame->nb_samples);
      if (!checker.add(pcm.data(), pcm.size())) return kErrorInvalidChecksum;
      if (!sink(pcm.data(), pcm.size())) return kErrorIoWrite;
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
  avcodec_send_packet(decoder.get(), nullptr);
  if (const int code = drain(); code != kSuccess) return code;
  if (blocks != total || !checker.complete()) return kErrorDecompressingFrame;
  return kSuccess;
}

// Copies stored bytes of the APE file to the output.
bool copyStored(const InputFile &in, std::uint64_t offset, std::uint64_t count, OutputFile &out) {
  std::vector<std::uint8_t> buffer(std::size_t(std::min<std::uint64_t>(count, 1 << 20)));
  while (count > 0) {
    const auto n = std::size_t(std::min<std::uint64_t>(count, buffer.size()));
    if (!in.readAt(offset, buffer.data(), n) || !out.write(buffer.data(), n)) return false;
    offset += n;
    count -= n;
  }
  return true;
}

bool hashStored(const InputFile &in, std::uint64_t offset, std::uint64_t count, Md5 &md5) {
  std::vector<std::uint8_t> buffer(std::size_t(std::min<std::uint64_t>(count, 1 << 20)));
  while (count > 0) {
    const auto n = std::size_t(std::min<std::uint64_t>(count, buffer.size()));
    if (!in.readAt(offset, buffer.data(), n)) return false;
    md5.update(buffer.data(), n);
    offset += n;
    count -= n;
  }
  return true;
}

// MD5 over header data, frame data, trailer, header and seek table, as the
// writer computed it. A file without one (all zero) passes.
int checkMd5(const InputFile &in, const ApeFileLayout &layout) {
  if (std::all_of(layout.md5.begin(), layout.md5.end(), [](std::uint8_t b) { return b == 0; })) {
    return kSuccess;
  }
  Md5 md5;
  if (!md5.valid()) return kErrorInsufficientMemory;
  const std::uint64_t headerOffset = layout.descriptorBytes;
  const std::uint64_t seekBytes = layout.seekTableBytes() + layout.unusedSeekBytes;
  if (!hashStored(in, layout.headerDataOffset(), layout.headerDataBytes, md5) ||
      !hashStored(in, layout.frameDataOffset(), layout.frameDataBytes, md5) ||
      !hashStored(in, layout.terminatingDataOffset(), layout.terminatingDataBytes, md5) ||
      !hashStored(in, headerOffset, kHeaderBytes, md5) ||
      !hashStored(in, headerOffset + kHeaderBytes, seekBytes, md5)) {
    return kErrorIoRead;
  }
  return md5.finish() == layout.md5 ? kSuccess : kErrorInvalidChecksum;
}

int openApe(const std::string &path, InputFile &in, ApeFileLayout &layout,
            std::vector<std::uint32_t> &crcs) {
  if (!in.open(path)) return kErrorInvalidInputFile;
  if (const int code = readApeLayout(in, layout); code != kSuccess) return code;
  return readFrameCrcs(in, layout, crcs);
}

}  // namespace

int decompressApeFile(const std::string &apePath, const std::string &wavPath,
                      ProgressReporter &progress, OutputFile::Replace replace) {
  InputFile in;
  ApeFileLayout layout;
  std::vector<std::uint32_t> crcs;
  if (const int code = openApe(apePath, in, layout, crcs); code != kSuccess) return code;

  OutputFile out;
  if (!out.create(wavPath, apePath, replace)) return kErrorInvalidOutputFile;
  const std::uint64_t dataBytes = layout.totalBlocks() * std::uint64_t(layout.blockAlign());
  if (layout.headerDataBytes == 0 || (layout.formatFlags & kFlagCreateWavHeader) != 0) {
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
  if (const int code = decodeAll(apePath, layout, crcs, sink, progress); code != kSuccess) {
    return code;
  }
  if (!copyStored(in, layout.terminatingDataOffset(), layout.terminatingDataBytes, out)) {
    return kErrorIoWrite;
  }
  if (progress.killed()) return kErrorUserStoppedProcessing;
  if (!out.commit()) return out.targetExisted() ? kErrorInvalidOutputFile : kErrorIoWrite;
  progress.finish();
  return kSuccess;
}

int verifyApeFile(const std::string &apePath, ProgressReporter &progress) {
  InputFile in;
  ApeFileLayout layout;
  std::vector<std::uint32_t> crcs;
  if (const int code = openApe(apePath, in, layout, crcs); code != kSuccess) return code;
  if (const int code = checkMd5(in, layout); code != kSuccess) return code;
  progress.update(0, layout.totalBlocks());
  const PcmSink discard = [](const std::uint8_t *, std::size_t) { return true; };
  if (const int code = decodeAll(apePath, layout, crcs, discard, progress); code != kSuccess) {
    return code;
  }
  progress.finish();
  return kSuccess;
}

}  // namespace varelune::ape
