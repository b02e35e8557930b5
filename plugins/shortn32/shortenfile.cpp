/*
 * Drives ShortenEncoder over a WAV stream, reading up to one block of frames at a time and writing
 * its whole coded bytes to the descriptor after each block. The header is first written with the
 * declared size, or with 0 when the size is unknown. After the quit command, the stream's
 * beginning is rewritten in place for the bytes actually encoded, which needs a seekable file.
 */
#include "plugins/shortn32/shortenfile.h"

#include <unistd.h>
#include <algorithm>

#include "plugins/shortn32/shortenencoder.h"

namespace varelune::plugins {

namespace {

Status writeFailed() {
  return Status::failure(1, "cannot write the output file");
}

bool flush(ShortenEncoder &encoder, int fd) {
  const std::vector<uint8_t> bytes = encoder.takeOutput();
  return writeAll(fd, bytes.data(), bytes.size());
}

// Writes the stream's beginning again, for the real data size; the bits
// that follow it in its last byte are kept.
bool rewritePrefix(const ShortenEncoder &encoder, uint64_t dataBytes, int fd) {
  uint64_t bitLength = 0;
  std::vector<uint8_t> prefix = encoder.prefixFor(dataBytes, bitLength);
  // With bitLength 1234, whole is 154 and spare is 2: byte 154 keeps its low six coded bits, and
  // only the top two come from the new prefix.
  const size_t whole = static_cast<size_t>(bitLength / 8);
  const int spare = static_cast<int>(bitLength % 8);
  if (spare > 0) {
    uint8_t existing = 0;
    if (pread(fd, &existing, 1, static_cast<off_t>(whole)) != 1) return false;
    // 0xFF shifted left by 8 − spare selects the prefix's own high bits; 0xC0 for spare 2.
    const uint8_t ours = static_cast<uint8_t>(0xFF << (8 - spare));
    prefix[whole] = static_cast<uint8_t>((prefix[whole] & ours) | (existing & ~ours));
  }
  prefix.resize(whole + (spare > 0 ? 1 : 0));
  return pwrite(fd, prefix.data(), prefix.size(), 0) == static_cast<ssize_t>(prefix.size());
}

}  // namespace

Status encodeShorten(FdReader &input, const WavStream &stream, int outFd) {
  ShortenEncoder encoder(stream.format);
  // 0 stands in for an unknown size until rewritePrefix writes the real count.
  encoder.begin(stream.lengthKnown ? stream.dataBytes : 0);
  const size_t frameBytes = static_cast<size_t>(stream.format.frameBytes());
  std::vector<uint8_t> block(ShortenEncoder::kBlockSize * frameBytes);
  uint64_t remaining = stream.lengthKnown ? stream.dataBytes : UINT64_MAX;
  uint64_t written = 0;
  while (remaining > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), remaining));
    const size_t got = input.read(block.data(), want);
    const size_t frames = got / frameBytes;
    encoder.encodeBlock(block.data(), frames);
    if (!flush(encoder, outFd)) return writeFailed();
    written += frames * frameBytes;
    // remaining is reduced by the bytes read, so a trailing partial frame is counted there but not
    // in written.
    remaining -= got;
    // A short read is the end of the input: a stopped feed ends the file.
    if (got < want || frames < ShortenEncoder::kBlockSize) break;
  }
  if (input.failed()) return Status::failure(1, "cannot read the input");
  encoder.finish();
  // Everything is flushed before the rewrite because rewritePrefix reads back a byte already on
  // disk.
  if (!flush(encoder, outFd) || !rewritePrefix(encoder, written, outFd)) return writeFailed();
  if (fsync(outFd) != 0) return writeFailed();
  return Status::success();
}

}  // namespace varelune::plugins
