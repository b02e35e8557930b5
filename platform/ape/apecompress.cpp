/*
 * Converts a WAV file into a version-3990 APE file in a single pass over the output.
 * compressWavFile reads the WAV layout, fills an ApeFileLayout and writes zero bytes where the
 * descriptor, header and seek table belong. It then copies the stored WAV header, lets
 * encodeFrames code the PCM frame by frame through FrameAreaWriter, and copies the trailer. One
 * Md5 sees those stored bytes in file order, then the header and seek table. Only then is the head
 * written over the zeros at offset 0 and the file committed, because encodeFrames fills in the
 * seek table and frameDataBytes.
 */
#include "platform/ape/apecompress.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/ape/apeformat.h"
#include "platform/ape/errors.h"
#include "platform/ape/fileio.h"
#include "platform/ape/frameencoder.h"
#include "platform/ape/hashing.h"
#include "platform/ape/wavinput.h"

namespace varelune::ape {
namespace {

// Blocks coded between two looks at the kill flag and the progress.
constexpr int kChunkBlocks = 4096;

// The frame area as stored: the logical byte stream cut into 32-bit words,
// each written with its first byte as the most significant one.
class FrameAreaWriter {
 public:
  FrameAreaWriter(OutputFile &out, Md5 &md5) : out_(out), md5_(md5) {}

  std::uint64_t logicalSize() const { return logical_; }

  // Bytes left over in word_ from an earlier call are completed first, so word boundaries follow
  // the area's start. For example, after a 6-byte append fill_ is 2, and the next call's first two
  // bytes finish that word. Then whole words are swapped through swapped_, and fewer than 4
  // remaining bytes wait in word_.
  bool append(std::span<const std::uint8_t> bytes) {
    logical_ += bytes.size();
    // The words are counted from the area's start, not from each frame's.
    while (fill_ != 0 && !bytes.empty()) {
      word_[fill_++] = bytes.front();
      bytes = bytes.subspan(1);
      if (fill_ == 4 && !emitWord()) return false;
    }
    // Whole words in pieces, so that the copy stays in the cache.
    while (bytes.size() >= 4) {
      const std::size_t piece = std::min(bytes.size() / 4 * 4, sizeof swapped_);
      for (std::size_t i = 0; i < piece; i += 4) {
        swapped_[i] = bytes[i + 3];
        swapped_[i + 1] = bytes[i + 2];
        swapped_[i + 2] = bytes[i + 1];
        swapped_[i + 3] = bytes[i];
      }
      if (!writeOut(swapped_, piece)) return false;
      bytes = bytes.subspan(piece);
    }
    for (std::uint8_t b : bytes) word_[fill_++] = b;
    return true;
  }

  // Pads the stream with zero bytes to a whole word.
  bool finish() {
    if (fill_ == 0) return true;
    while (fill_ < 4) word_[fill_++] = 0;
    return emitWord();
  }
  // This is the logical size rounded up to a whole word, matching the padding finish adds: 10
  // logical bytes are stored as 12.
  std::uint64_t storedSize() const { return (logical_ + 3) / 4 * 4; }

 private:
  bool emitWord() {
    const std::uint8_t swapped[4] = {word_[3], word_[2], word_[1], word_[0]};
    fill_ = 0;
    return writeOut(swapped, 4);
  }
  // Every stored frame byte reaches the MD5 in the order it is written to the file.
  bool writeOut(const std::uint8_t *bytes, std::size_t count) {
    md5_.update(bytes, count);
    return out_.write(bytes, count);
  }

  OutputFile &out_;
  Md5 &md5_;
  // Holds at most 3 pending bytes between calls; a fourth emits the word at once.
  std::uint8_t word_[4] = {};
  std::size_t fill_ = 0;
  // Counts the bytes appended before padding; seek entries are built from it.
  std::uint64_t logical_ = 0;
  std::uint8_t swapped_[16384];
};

// Copies a part of the input to the output and into the checksum.
bool copyPart(const InputFile &in, std::uint64_t offset, std::uint64_t count, OutputFile &out,
              Md5 &md5) {
  // The buffer is at most 1 MiB. A count of 0 gives an empty buffer and no reads.
  std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(count, 1 << 20));
  while (count > 0) {
    const auto n = std::size_t(std::min<std::uint64_t>(count, buffer.size()));
    if (!in.readAt(offset, buffer.data(), n)) return false;
    md5.update(buffer.data(), n);
    if (!out.write(buffer.data(), n)) return false;
    offset += n;
    count -= n;
  }
  return true;
}

// Bundles what encodeFrames needs. `ape` is written to: its seek table entries and frameDataBytes.
struct Job {
  const InputFile &in;
  const WavLayout &wav;
  ApeFileLayout &ape;
  OutputFile &out;
  Md5 &md5;
  ProgressReporter &progress;
  int level;
};

int encodeFrames(Job &job) {
  const WavLayout &wav = job.wav;
  FrameEncoder encoder(wav.channels, job.level);
  FrameAreaWriter area(job.out, job.md5);
  const std::uint64_t audioStart = job.ape.frameDataOffset();
  // The PCM is read a chunk at a time: the frame's CRC, which its bytes
  // begin with, is filled in when the frame is done.
  std::vector<std::uint8_t> pcm(std::size_t(kChunkBlocks) * wav.blockAlign);
  std::vector<std::int32_t> channel0(kChunkBlocks), channel1(kChunkBlocks);
  std::uint64_t blocksDone = 0;

  for (std::uint32_t frame = 0; frame < job.ape.totalFrames; ++frame) {
    // This is the file offset of the frame's first logical byte; the descriptor is at 0 in a new
    // file. Entries are 32-bit, so a frame starting past 4 GiB fails with kErrorInputFileTooLarge.
    const std::uint64_t seekEntry = audioStart + area.logicalSize();
    if (seekEntry > 0xFFFFFFFFu) return kErrorInputFileTooLarge;
    job.ape.seekTable[frame] = std::uint32_t(seekEntry);

    const std::uint32_t blocks = job.ape.blocksInFrame(frame);
    // Each frame gets a fresh CRC over its raw WAV PCM bytes, fed chunk by chunk in file order.
    Crc32 crc;
    encoder.begin();
    for (std::uint32_t start = 0; start < blocks; start += kChunkBlocks) {
      if (job.progress.killed()) return kErrorUserStoppedProcessing;
      // Only a frame's last chunk can be short. A final frame of 5000 blocks is coded as 4096
      // blocks, then 904.
      const int count = int(std::min<std::uint32_t>(kChunkBlocks, blocks - start));
      const std::size_t bytes = std::size_t(count) * wav.blockAlign;
      const std::uint64_t done = blocksDone + start;
      // The PCM is located from the blocks already coded, right after the stored WAV header.
      if (!job.in.readAt(wav.headerBytes + done * wav.blockAlign, pcm.data(), bytes)) {
        return kErrorIoRead;
      }
      crc.update(pcm.data(), bytes);
      pcmToChannels(pcm.data(), wav.bitsPerSample, wav.channels, count, channel0.data(),
                    channel1.data());
      encoder.encode(channel0.data(), channel1.data(), count);
      job.progress.update(done + count, wav.totalBlocks);
    }
    // encoder.finish takes the finished CRC and returns the frame's bytes, which are appended as
    // one piece.
    if (!area.append(encoder.finish(crc.value()))) return kErrorIoWrite;
    blocksDone += blocks;
  }
  if (!area.finish()) return kErrorIoWrite;
  // The stored size, including padding, is what the descriptor records and what
  // terminatingDataOffset adds.
  job.ape.frameDataBytes = area.storedSize();
  return kSuccess;
}

}  // namespace

int compressWavFile(const std::string &wavPath, const std::string &apePath, int level,
                    ProgressReporter &progress, OutputFile::Replace replace) {
  // Decoders differ on loud 24-bit audio at 5000, so the encoder stops at 4000.
  if (!isCompressionLevel(level) || level > 4000) return kErrorBadParameter;
  InputFile in;
  if (!in.open(wavPath)) return kErrorInvalidInputFile;
  WavLayout wav;
  if (const int code = readWavLayout(in, wav); code != kSuccess) return code;
  // Both sizes go into 32-bit descriptor fields.
  if (wav.headerBytes > 0xFFFFFFFFu || wav.trailerBytes > 0xFFFFFFFFu) {
    return kErrorInputFileTooLarge;
  }

  ApeFileLayout ape;
  ape.compressionLevel = std::uint16_t(level);
  ape.blocksPerFrame = blocksPerFrameForLevel(level);
  // Frames are rounded up. For example, 100000 blocks at 73728 per frame give 2 frames, and the
  // final one holds 26272 blocks.
  const std::uint64_t frames = (wav.totalBlocks + ape.blocksPerFrame - 1) / ape.blocksPerFrame;
  // Keeps the 4-byte-per-frame seek table size within the 32-bit seekTableBytes field.
  if (frames > 0xFFFFFFFFu / 4) return kErrorInputFileTooLarge;
  ape.totalFrames = std::uint32_t(frames);
  ape.finalFrameBlocks =
      std::uint32_t(wav.totalBlocks - std::uint64_t(frames - 1) * ape.blocksPerFrame);
  ape.bitsPerSample = std::uint16_t(wav.bitsPerSample);
  ape.channels = std::uint16_t(wav.channels);
  ape.sampleRate = wav.sampleRate;
  ape.headerDataBytes = std::uint32_t(wav.headerBytes);
  ape.terminatingDataBytes = std::uint32_t(wav.trailerBytes);
  ape.seekTable.assign(ape.totalFrames, 0);

  OutputFile out;
  if (!out.create(apePath, wavPath, replace)) return kErrorInvalidOutputFile;
  Md5 md5;
  if (!md5.valid()) return kErrorInsufficientMemory;
  // Descriptor, header and seek table are written last, when known.
  const std::string placeholder(std::size_t(ape.headerDataOffset()), '\0');
  if (!out.write(placeholder.data(), placeholder.size())) return kErrorIoWrite;
  if (!copyPart(in, 0, wav.headerBytes, out, md5)) return kErrorIoWrite;

  progress.update(0, wav.totalBlocks);
  Job job{in, wav, ape, out, md5, progress, level};
  if (const int code = encodeFrames(job); code != kSuccess) return code;
  if (!copyPart(in, wav.trailerOffset, wav.trailerBytes, out, md5)) return kErrorIoWrite;

  // The header and seek table are hashed after the stored parts. The descriptor is left out
  // because it carries the MD5.
  const std::string header = ape.headerBytesOut();
  const std::string table = ape.seekTableBytesOut();
  md5.update(header.data(), header.size());
  md5.update(table.data(), table.size());
  ape.md5 = md5.finish();
  const std::string head = ape.descriptorBytesOut() + header + table;
  // The head is exactly as long as the placeholder: 52 + 24 + 4 per frame bytes.
  if (!out.writeAt(0, head.data(), head.size())) return kErrorIoWrite;
  // A stop requested at any point up to here still leaves no output file.
  if (progress.killed()) return kErrorUserStoppedProcessing;
  // A failed commit over a file that already existed is reported as an output error, not a write
  // error.
  if (!out.commit()) return out.targetExisted() ? kErrorInvalidOutputFile : kErrorIoWrite;
  progress.finish();
  return kSuccess;
}

}  // namespace varelune::ape
