/*
 * Verifies an APE file against the checks it stores. open reads the layout and each frame's stored
 * CRC through the seek table. add turns each decoded frame into WAV PCM bytes, and account runs
 * those bytes through a CRC that is compared at the end of every frame. checkMd5 hashes the file's
 * stored regions and compares the result with the header's MD5. open resets all state, so it must
 * come first, and frames must be added in decoding order because account tracks the current frame
 * and how many blocks of it have been seen.
 */
#include "platform/ape/apecheck.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

#include "platform/ape/errors.h"

namespace varelune::ape {
namespace {

// Reads logical bytes of the frame area, which is stored as byte-swapped
// 32-bit words counted from its start.
bool readLogical(const InputFile &file, const ApeFileLayout &layout, std::uint64_t logical,
                 std::uint8_t *out, std::size_t count) {
  // For example, logical 5 and count 4 give words 1 and 2, so 8 bytes are read starting 4 bytes
  // into the frame area.
  const std::uint64_t firstWord = logical / 4;
  const std::uint64_t lastWord = (logical + count + 3) / 4;
  std::vector<std::uint8_t> words(std::size_t(lastWord - firstWord) * 4);
  // A range that runs past the end of the file fails before anything is read.
  if (layout.frameDataOffset() + lastWord * 4 > layout.fileSize) return false;
  if (!file.readAt(layout.frameDataOffset() + firstWord * 4, words.data(), words.size())) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t at = logical + i - firstWord * 4;
    // Bytes within each word are taken in reverse order. For logical 5, at is 1 and the byte comes
    // from index 2 of the buffer.
    out[i] = words[std::size_t(at / 4 * 4 + 3 - at % 4)];
  }
  return true;
}

// The CRC each frame stores (without its flag bit). Seek table entries
// count from the descriptor, whatever stands before it in the file.
int readFrameCrcs(const InputFile &file, const ApeFileLayout &layout,
                  std::vector<std::uint32_t> &crcs) {
  // Seek entries count from the descriptor, so audioStart is where the frame data begins in those
  // terms. Frame 0 always uses audioStart and does not read the table.
  const std::uint64_t audioStart = layout.frameDataOffset() - layout.descriptorOffset;
  crcs.resize(layout.totalFrames);
  std::uint64_t previous = 0;
  for (std::uint32_t i = 0; i < layout.totalFrames; ++i) {
    const std::uint64_t entry = i == 0 ? audioStart : layout.seekTable[i];
    // Entries must rise strictly and leave 4 bytes of frame data for the CRC word; otherwise the
    // file is reported as having a bad checksum.
    if (entry < audioStart || (i > 0 && entry - audioStart <= previous) ||
        entry - audioStart + 4 > layout.frameDataBytes) {
      return kErrorInvalidChecksum;
    }
    previous = entry - audioStart;
    std::uint8_t word[4];
    if (!readLogical(file, layout, previous, word, 4)) return kErrorIoRead;
    // The first four logical bytes of each frame are assembled big-endian.
    crcs[i] = (std::uint32_t(word[0]) << 24 | std::uint32_t(word[1]) << 16 |
               std::uint32_t(word[2]) << 8 | word[3]) &
              0x7FFFFFFFu;
  }
  return kSuccess;
}

// Interleaves one decoded frame into WAV PCM bytes.
void interleave(const AVFrame &frame, int channels, int bits, std::vector<std::uint8_t> &out) {
  const int blocks = frame.nb_samples;
  // For example, 1152 blocks of 16-bit stereo give 1152 × 2 × 2 = 4608 bytes.
  out.resize(std::size_t(blocks) * channels * (bits / 8));
  std::uint8_t *p = out.data();
  for (int t = 0; t < blocks; ++t) {
    for (int c = 0; c < channels; ++c) {
      // 8-bit samples are copied as they are and 16-bit samples are written little-endian. Any
      // other depth is read as 32-bit, shifted right by 8, and written as 3 little-endian bytes.
      if (bits == 8) {
        *p++ = frame.extended_data[c][t];
      } else if (bits == 16) {
        const auto v =
            std::uint16_t(reinterpret_cast<const std::int16_t *>(frame.extended_data[c])[t]);
        *p++ = std::uint8_t(v);
        *p++ = std::uint8_t(v >> 8);
      } else {
        const std::int32_t v =
            reinterpret_cast<const std::int32_t *>(frame.extended_data[c])[t] >> 8;
        *p++ = std::uint8_t(v);
        *p++ = std::uint8_t(v >> 8);
        *p++ = std::uint8_t(v >> 16);
      }
    }
  }
}

bool hashStored(const InputFile &in, std::uint64_t offset, std::uint64_t count, Md5 &md5) {
  // The buffer is capped at 1 MiB. A count of zero gives an empty buffer and returns true without
  // reading.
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

}  // namespace

int ApeFileCheck::open(const std::string &path) {
  *this = {};
  if (!input_.open(path)) return kErrorInvalidInputFile;
  if (const int code = readApeLayout(input_, layout_); code != kSuccess) return code;
  return readFrameCrcs(input_, layout_, crcs_);
}

bool ApeFileCheck::add(const AVFrame &frame, std::vector<std::uint8_t> &pcm) {
  interleave(frame, layout_.channels, layout_.bitsPerSample, pcm);
  return account(pcm.data(), pcm.size());
}

bool ApeFileCheck::account(const std::uint8_t *pcm, std::size_t bytes) {
  const std::size_t align = std::size_t(layout_.blockAlign());
  while (bytes > 0) {
    // PCM beyond the last declared frame fails the check.
    if (frame_ >= layout_.totalFrames) return false;
    const std::uint64_t left = layout_.blocksInFrame(frame_) - blocksInFrame_;
    // Only whole blocks are taken, and never more than remain in the current frame.
    const std::size_t take = std::size_t(std::min<std::uint64_t>(left, bytes / align));
    crc_.update(pcm, take * align);
    blocksInFrame_ += take;
    pcm += take * align;
    bytes -= take * align;
    if (blocksInFrame_ == layout_.blocksInFrame(frame_)) {
      // The computed CRC shifted right by one is compared with the stored 31-bit value.
      if ((crc_.value() >> 1) != crcs_[frame_]) return false;
      ++frame_;
      blocksInFrame_ = 0;
      crc_ = Crc32();
    }
    // A tail shorter than one block can never be taken, so it fails instead of looping forever.
    // For example, 2 bytes with a 4-byte align give a take of 0.
    if (take == 0 && bytes > 0) return false;
  }
  return true;
}

// MD5 over header data, frame data, trailer, header and seek table, as the
// writer computed it.
int ApeFileCheck::checkMd5() const {
  if (std::all_of(layout_.md5.begin(), layout_.md5.end(), [](std::uint8_t b) { return b == 0; })) {
    return kSuccess;
  }
  Md5 md5;
  if (!md5.valid()) return kErrorInsufficientMemory;
  // The header lies directly after the descriptor.
  const std::uint64_t headerOffset = layout_.descriptorOffset + layout_.descriptorBytes;
  const std::uint64_t seekBytes = layout_.seekTableBytes() + layout_.unusedSeekBytes;
  // The regions are hashed in this fixed order, and a failed read in any of them gives
  // kErrorIoRead.
  if (!hashStored(input_, layout_.headerDataOffset(), layout_.headerDataBytes, md5) ||
      !hashStored(input_, layout_.frameDataOffset(), layout_.frameDataBytes, md5) ||
      !hashStored(input_, layout_.terminatingDataOffset(), layout_.terminatingDataBytes, md5) ||
      !hashStored(input_, headerOffset, kHeaderBytes, md5) ||
      !hashStored(input_, headerOffset + kHeaderBytes, seekBytes, md5)) {
    return kErrorIoRead;
  }
  return md5.finish() == layout_.md5 ? kSuccess : kErrorInvalidChecksum;
}

}  // namespace varelune::ape
