/*
 * Checks that a WavPack file's blocks form a whole stream. It starts after a leading ID3v2 tag, or
 * at the first valid block found by scanning, and steps from block to block by each header's size
 * field. Blocks with samples form groups that run from an initial-flagged block to a final-flagged
 * one, and each group must begin at the sample count reached so far. Non-block bytes between
 * blocks are skipped by scanning. The summed samples are then compared with the total the first
 * block states.
 */
#include "platform/base/wavpackblocks.h"

#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/fd.h"
#include "platform/base/leadingtags.h"

namespace varelune::base {

namespace {

constexpr std::size_t kHeaderBytes = 32;
// The block size field counts the header's last 24 bytes and the data; a
// whole block is at most 1 MiB.
constexpr std::uint32_t kLeastBlockSize = 24;
constexpr std::uint32_t kMostBlockSize = 1u << 20;
// Block versions outside this range are not taken as block headers.
constexpr std::uint16_t kOldestVersion = 0x402;
constexpr std::uint16_t kNewestVersion = 0x410;
constexpr std::uint32_t kInitialBlock = 1u << 11;
constexpr std::uint32_t kFinalBlock = 1u << 12;
constexpr std::uint32_t kDsdAudio = 1u << 31;
constexpr std::uint32_t kUnknownTotal = 0xFFFFFFFFu;

struct BlockHeader {
  std::uint32_t size = 0;  // of the block less its first 8 bytes
  std::uint64_t index = 0;
  // -1 when the header gives the unknown total.
  std::int64_t total = -1;
  std::uint32_t samples = 0;
  std::uint32_t flags = 0;
};

std::uint32_t le32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::optional<BlockHeader> parseHeader(const std::uint8_t *b) {
  if (std::memcmp(b, "wvpk", 4) != 0) return std::nullopt;
  BlockHeader header;
  header.size = le32(b + 4);
  // The version is a 16-bit little-endian field at byte 8.
  const auto version = static_cast<std::uint16_t>(b[8] | b[9] << 8);
  if (header.size < kLeastBlockSize || header.size > kMostBlockSize || version < kOldestVersion ||
      version > kNewestVersion)
    return std::nullopt;
  const std::uint32_t total = le32(b + 12);
  if (total != kUnknownTotal)
    header.total = static_cast<std::int64_t>(std::uint64_t(b[11]) << 32 | total);
  header.index = std::uint64_t(b[10]) << 32 | le32(b + 16);
  header.samples = le32(b + 20);
  header.flags = le32(b + 24);
  return header;
}

class BlockReader {
 public:
  BlockReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  std::optional<BlockHeader> headerAt(std::uint64_t at) const {
    std::uint8_t bytes[kHeaderBytes];
    // A header that would run past the file end is not read.
    if (at + kHeaderBytes > size_ || !readAllAt(fd_, at, bytes, sizeof bytes)) return std::nullopt;
    return parseHeader(bytes);
  }

  // The first offset from `from` on where a block header begins.
  std::optional<std::uint64_t> findBlock(std::uint64_t from) const {
    constexpr std::size_t kChunk = 1 << 16;
    // Three spare bytes let a "wvpk" that straddles a chunk boundary be seen. Stopping i at kChunk
    // keeps that overlap from being scanned twice.
    std::vector<std::uint8_t> chunk(kChunk + 3);
    for (std::uint64_t at = from; at + kHeaderBytes <= size_; at += kChunk) {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size_ - at));
      if (!readAllAt(fd_, at, chunk.data(), count)) return std::nullopt;
      for (std::size_t i = 0; i + 4 <= count && i < kChunk; ++i) {
        // The magic alone is not enough: the whole header must parse, version and size range
        // included.
        if (chunk[i] == 'w' && std::memcmp(&chunk[i], "wvpk", 4) == 0 && headerAt(at + i))
          return at + i;
      }
    }
    return std::nullopt;
  }

  std::uint64_t size() const { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

WavPackBlocks damaged(WavPackBlocks blocks, std::string why) {
  blocks.verdict = WavPackBlocks::Verdict::Damaged;
  blocks.why = std::move(why);
  return blocks;
}

std::string at(std::uint64_t offset) {
  return " at byte " + std::to_string(offset);
}

}  // namespace

WavPackBlocks scanWavPackBlocks(int fd) {
  WavPackBlocks blocks;
  struct stat info {};
  // An empty or unstattable file returns the defaults untouched.
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return blocks;
  const BlockReader reader(fd, static_cast<std::uint64_t>(info.st_size));

  // The first block should follow any leading ID3v2 tag; otherwise the scan below looks for it.
  std::uint64_t position = leadingId3v2Length(fd);
  std::optional<BlockHeader> header = reader.headerAt(position);
  if (!header) {
    const std::optional<std::uint64_t> first = reader.findBlock(position);
    if (!first) return blocks;
    position = *first;
    header = reader.headerAt(position);
  }
  // The stated total is taken from the first block only.
  blocks.stated = header->total;

  bool groupOpen = false;
  std::uint64_t groupIndex = 0;
  std::uint32_t groupSamples = 0;
  for (;;) {
    // The size field excludes the first 8 bytes, so size 24 gives a header-only block of 32 bytes.
    const std::uint64_t end = position + 8 + header->size;
    if (end > reader.size()) return damaged(blocks, "the block" + at(position) + " is cut off");
    if (header->flags & kDsdAudio) blocks.dsd = true;
    // Blocks without samples take no part in grouping.
    if (header->samples > 0) {
      if (header->flags & kInitialBlock) {
        if (groupOpen)
          return damaged(blocks, "blocks of sample " + std::to_string(groupIndex) + " are missing");
        // Groups must be contiguous: after 4410 samples, the next initial block must have index
        // 4410.
        if (header->index != blocks.samples)
          return damaged(blocks, "the block" + at(position) + " begins at sample " +
                                     std::to_string(header->index) + ", not at " +
                                     std::to_string(blocks.samples));
        groupOpen = true;
        groupIndex = header->index;
        groupSamples = header->samples;
      } else if (!groupOpen || header->index != groupIndex || header->samples != groupSamples) {
        return damaged(blocks, "the block" + at(position) + " belongs to no samples before it");
      }
      // A block may be both initial and final, closing its group at once.
      if (header->flags & kFinalBlock) {
        blocks.samples += groupSamples;
        groupOpen = false;
      }
    }
    position = end;
    // Landing exactly on the file end is a clean stop.
    if (position == reader.size()) break;
    header = reader.headerAt(position);
    if (header) continue;
    // Not a block: a tag or other data. Once the stated samples are there,
    // what follows is no audio; before that, the next block must go on.
    if (!groupOpen && blocks.stated >= 0 && blocks.samples == std::uint64_t(blocks.stated)) break;
    const std::optional<std::uint64_t> next = reader.findBlock(position);
    // No further block means the trailing bytes are not audio; the checks after the loop judge
    // what was read.
    if (!next) break;
    position = *next;
    header = reader.headerAt(position);
  }
  if (groupOpen) return damaged(blocks, "the last samples lack their final block");
  if (blocks.stated >= 0 && blocks.samples != std::uint64_t(blocks.stated))
    return damaged(blocks, "the blocks hold " + std::to_string(blocks.samples) + " of the " +
                               std::to_string(blocks.stated) + " samples the file states");
  // A stream with no stated total still needs at least one block with samples.
  if (blocks.samples == 0 && blocks.stated < 0) return damaged(blocks, "no block holds samples");
  blocks.verdict = WavPackBlocks::Verdict::Whole;
  return blocks;
}

}  // namespace varelune::base
