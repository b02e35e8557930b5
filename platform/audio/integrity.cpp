/*
 * Checks FLAC data as it is decoded. STREAMINFO is read from the codec's extra data or from the
 * file, after any ID3v2 tag, giving rate, channels, depth, sample count and stored MD5. Frames are
 * checked by their CRC-16, either by tables or by carry-less folding when the processor has it,
 * and frame headers are compared with STREAMINFO. FlacSignature is made with of, receives each
 * decoded frame through add, and matches compares the MD5 of those samples, packed little-endian
 * at the stream's depth rounded up to whole bytes, with the stored one.
 */
#include "platform/audio/integrity.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace varelune::audio {

namespace {

// The STREAMINFO body. With "fLaC" and the 4-byte block header in front, it is 42 bytes.
constexpr std::size_t kStreamInfoBytes = 34;

// An ID3v2 tag before "fLaC": its whole size, else 0.
std::uint64_t id3Size(const unsigned char *head) {
  if (head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  const std::uint64_t size = (std::uint64_t(head[6] & 0x7F) << 21) |
                             (std::uint64_t(head[7] & 0x7F) << 14) |
                             (std::uint64_t(head[8] & 0x7F) << 7) | (head[9] & 0x7F);
  return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

// The frame header's own check (polynomial x^8 + x^2 + x + 1).
std::uint8_t crc8(const std::uint8_t *bytes, std::size_t size) {
  std::uint8_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

// Eight bytes at a time: table k holds a byte's CRC followed by k zeros.
struct Crc16Tables {
  std::uint16_t t[8][256];
  constexpr Crc16Tables() : t{} {
    for (int i = 0; i < 256; ++i) {
      std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
      t[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k)
      for (int i = 0; i < 256; ++i)
        t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
  }
};
// Built at compile time.
constexpr Crc16Tables kCrc16;

// The rates a frame header names by code (0: STREAMINFO's, 12-14: stated
// after the header's number, 15: invalid).
constexpr int kFrameRates[12] = {0,     88200, 176400, 192000, 8000,  16000,
                                 22050, 24000, 32000,  44100,  48000, 96000};
// The depths a frame header names by code (0: STREAMINFO's, 3: reserved).
constexpr int kFrameBits[8] = {0, 8, 12, 0, 16, 20, 24, 32};

}  // namespace

// False when all 16 bytes are zero.
bool FlacStreamInfo::hasMd5() const {
  return std::any_of(md5.begin(), md5.end(), [](std::uint8_t b) { return b != 0; });
}

// Takes the bare 34-byte body, or the body preceded by "fLaC" and a block header when at least 42
// bytes are given. The fields are 20 bits of rate, 3 of channels minus 1, 5 of depth minus 1, then
// 36 of samples. Bytes 0A C4 42 F0 at offsets 10 to 13 give rate 40960 + 3136 + 4 = 44100, 2
// channels and 16 bits.
std::optional<FlacStreamInfo> parseFlacStreamInfo(const std::uint8_t *info, std::size_t size) {
  if (info && size >= kStreamInfoBytes + 8 && std::memcmp(info, "fLaC", 4) == 0) {
    info += 8;
    size -= 8;
  }
  if (!info || size < kStreamInfoBytes) return std::nullopt;
  FlacStreamInfo found;
  found.rate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4);
  found.channels = ((info[12] >> 1) & 0x07) + 1;
  found.bits = (((info[12] & 0x01) << 4) | (info[13] >> 4)) + 1;
  found.samples = (std::uint64_t(info[13] & 0x0F) << 32) | (std::uint64_t(info[14]) << 24) |
                  (std::uint64_t(info[15]) << 16) | (std::uint64_t(info[16]) << 8) | info[17];
  std::copy(info + 18, info + 34, found.md5.begin());
  return found;
}

// Empty extra data gives no STREAMINFO.
std::optional<FlacStreamInfo> flacStreamInfo(const AVCodecParameters &parameters) {
  if (parameters.extradata_size <= 0) return std::nullopt;
  return parseFlacStreamInfo(parameters.extradata,
                             static_cast<std::size_t>(parameters.extradata_size));
}

// The first 10 bytes decide whether an ID3v2 tag is skipped, and a file shorter than that fails.
// Then 42 bytes are read from the seek point. The first block type is masked with 0x7F so that the
// last-block flag does not matter.
std::optional<FlacStreamInfo> flacStreamInfo(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[8 + kStreamInfoBytes] = {};
  if (!in.read(reinterpret_cast<char *>(head), 10)) return std::nullopt;
  in.seekg(static_cast<std::streamoff>(id3Size(head)));
  if (!in.read(reinterpret_cast<char *>(head), sizeof head)) return std::nullopt;
  // "fLaC", then the first block: STREAMINFO (type 0).
  if (std::memcmp(head, "fLaC", 4) != 0 || (head[4] & 0x7F) != 0) return std::nullopt;
  return parseFlacStreamInfo(head, sizeof head);
}

namespace {

// Eight bytes a step, from any state.
std::uint16_t crc16ByTables(std::uint16_t crc, const std::uint8_t *bytes, std::size_t size) {
  const auto &t = kCrc16.t;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const std::uint8_t *b = bytes + i;
    crc = t[7][b[0] ^ (crc >> 8)] ^ t[6][b[1] ^ (crc & 0xFF)] ^ t[5][b[2]] ^ t[4][b[3]] ^
          t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
  }
  for (; i < size; ++i) crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ bytes[i]]);
  return crc;
}

// x^n modulo the CRC's polynomial.
constexpr std::uint64_t powerOfX(int n) {
  std::uint32_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x18005;
  }
  return r;
}

// Bytes as 128-bit polynomials: the first byte holds the highest powers.
__attribute__((target("pclmul,ssse3"))) inline __m128i load128(const std::uint8_t *bytes) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)), reverse);
}

// value * x^n, reduced to fewer than 80 bits: its halves times x^(n+64)
// and x^n.
template <int n>
__attribute__((target("pclmul,ssse3"))) inline __m128i times(__m128i value) {
  const __m128i powers =
      _mm_set_epi64x(static_cast<long long>(powerOfX(n + 64)), static_cast<long long>(powerOfX(n)));
  return _mm_xor_si128(_mm_clmulepi64_si128(value, powers, 0x11),
                       _mm_clmulepi64_si128(value, powers, 0x00));
}

// Sixteen bytes a step by carry-less multiplication, four runs side by
// side: the bytes so far, as one polynomial, are folded into 128 bits that
// leave the same remainder, whose CRC is then theirs.
__attribute__((target("pclmul,ssse3"))) std::uint16_t crc16Folded(const std::uint8_t *bytes,
                                                                  std::size_t size) {
  // Reads 16 bytes at once; flacCrc16 sends only frames of at least 64 bytes here.
  __m128i folded = load128(bytes);
  std::size_t i = 16;
  // From 128 bytes on, four runs 64 bytes apart each fold the next 64 bytes, which is why they are
  // multiplied by x^512. At the end the earlier runs are moved up by x^128 before each later one
  // is added.
  if (size >= 128) {
    __m128i runs[4] = {folded, load128(bytes + 16), load128(bytes + 32), load128(bytes + 48)};
    // On exit, i is the first byte not folded; below 128 bytes it stays 16 and the single run
    // below takes over.
    for (i = 64; i + 64 <= size; i += 64)
      for (int r = 0; r < 4; ++r)
        runs[r] = _mm_xor_si128(times<512>(runs[r]), load128(bytes + i + 16 * r));
    folded = runs[0];
    for (int r = 1; r < 4; ++r) folded = _mm_xor_si128(times<128>(folded), runs[r]);
  }
  for (; i + 16 <= size; i += 16) folded = _mm_xor_si128(times<128>(folded), load128(bytes + i));
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  std::uint8_t block[16];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(block), _mm_shuffle_epi8(folded, reverse));
  // Starting from 0, a CRC is the remainder of the message times x^16. The folded block has the
  // same remainder as all the bytes before i, so its CRC, carried on over the leftover bytes, is
  // the whole frame's.
  return crc16ByTables(crc16ByTables(0, block, sizeof block), bytes + i, size - i);
}

// Asked of the processor once and remembered.
bool canFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return can;
}

}  // namespace

std::uint16_t flacCrc16(const std::uint8_t *bytes, std::size_t size) {
  // Under 64 bytes, or without pclmul and ssse3, the tables serve.
  if (size >= 64 && canFold()) return crc16Folded(bytes, size);
  return crc16ByTables(0, bytes, size);
}

// A frame's CRC taken over its own trailing two CRC bytes comes out 0 when intact; two bytes or
// fewer never hold.
bool flacFrameCrcHolds(const std::uint8_t *frame, std::size_t size) {
  return size > 2 && flacCrc16(frame, size) == 0;
}

// True only for a header that has the sync bits (FF then F8 or F9), passes its CRC-8 and names a
// rate, channel count or depth other than STREAMINFO's. Any header that cannot be read is not
// called a disagreement.
bool flacFrameDisagrees(const std::uint8_t *frame, std::size_t size, const FlacStreamInfo &info) {
  if (size < 6 || frame[0] != 0xFF || (frame[1] & 0xFE) != 0xF8) return false;
  const int blockCode = frame[2] >> 4;
  const int rateCode = frame[2] & 0x0F;
  const int channelCode = frame[3] >> 4;
  const int bitsCode = (frame[3] >> 1) & 0x07;
  // The frame's number: 1 to 7 bytes, as UTF-8 codes a character.
  std::size_t at = 4;
  int length = 1;
  // The count of leading one bits is the length, so 0xC3 means 2 bytes. A byte of the form
  // 10xxxxxx gives 1 and is refused.
  if (frame[at] >= 0x80) {
    length = 0;
    while (length < 8 && (frame[at] & (0x80 >> length))) ++length;
    if (length < 2 || length > 7) return false;
  }
  at += static_cast<std::size_t>(length);
  // Block-size codes 6 and 7 put an 8- or 16-bit size after the number, and rate codes 12 to 14
  // put the rate after that.
  if (blockCode == 6) at += 1;
  if (blockCode == 7) at += 2;
  int rate = rateCode < 12 ? kFrameRates[rateCode] : -1;
  const std::size_t rateAt = at;
  if (rateCode == 12) at += 1;
  if (rateCode == 13 || rateCode == 14) at += 2;
  // The CRC-8 byte at `at` must lie inside the data.
  if (rateCode == 15 || at >= size) return false;
  // A header that fails its own check is damage, which the decoder tells.
  if (crc8(frame, at) != frame[at]) return false;
  if (rateCode == 12) rate = frame[rateAt] * 1000;
  if (rateCode == 13) rate = (frame[rateAt] << 8) | frame[rateAt + 1];
  if (rateCode == 14) rate = ((frame[rateAt] << 8) | frame[rateAt + 1]) * 10;

  if (rate > 0 && rate != info.rate) return true;
  // Codes 0 to 7 are 1 to 8 channels and 8 to 10 are stereo; other codes give 0 and are not
  // compared.
  const int channels = channelCode < 8 ? channelCode + 1 : channelCode <= 10 ? 2 : 0;
  if (channels > 0 && channels != info.channels) return true;
  const int bits = kFrameBits[bitsCode];
  return bits > 0 && bits != info.bits;
}

// Keeps the top 24 bits of each sample as 3 little-endian bytes; 0x12345600 becomes 56 34 12. Four
// samples fill 12 bytes: a in bytes 0 to 2, b in 3 to 5, c's low 16 bits in 6 and 7, then c's top
// byte and d in 8 to 11.
void packHigh24(const std::int32_t *samples, std::size_t count, std::uint8_t *out) {
  static_assert(std::endian::native == std::endian::little, "the words are stored as they are");
  std::size_t i = 0;
  // Four samples into twelve bytes at a time.
  for (; i + 4 <= count; i += 4) {
    const std::uint64_t a = static_cast<std::uint32_t>(samples[i]) >> 8;
    const std::uint64_t b = static_cast<std::uint32_t>(samples[i + 1]) >> 8;
    const std::uint32_t c = static_cast<std::uint32_t>(samples[i + 2]) >> 8;
    const std::uint32_t d = static_cast<std::uint32_t>(samples[i + 3]) >> 8;
    const std::uint64_t low = a | (b << 24) | (std::uint64_t(c & 0xFFFF) << 48);
    const std::uint32_t high = (c >> 16) | (d << 8);
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
    out += 12;
  }
  for (; i < count; ++i) {
    const auto value = static_cast<std::uint32_t>(samples[i]);
    *out++ = static_cast<std::uint8_t>(value >> 8);
    *out++ = static_cast<std::uint8_t>(value >> 16);
    *out++ = static_cast<std::uint8_t>(value >> 24);
  }
}

std::unique_ptr<FlacSignature> FlacSignature::of(const AVCodecParameters &parameters) {
  const std::optional<FlacStreamInfo> info = flacStreamInfo(parameters);
  return info ? of(*info) : nullptr;
}

std::unique_ptr<FlacSignature> FlacSignature::of(const FlacStreamInfo &info) {
  // With no stored MD5 there is nothing to compare, so no signature is made.
  if (!info.hasMd5()) return nullptr;  // the encoder computed none
  std::unique_ptr<FlacSignature> signature(new FlacSignature);
  signature->stored_ = info.md5;
  signature->bits_ = info.bits;
  return signature;
}

// The buffer only grows; growing drops its contents, and it is reused from frame to frame.
std::uint8_t *FlacSignature::scratch(std::size_t bytes) {
  if (capacity_ < bytes) {
    bytes_.reset(new std::uint8_t[bytes]);
    capacity_ = bytes;
  }
  return bytes_.get();
}

void FlacSignature::addBytes(const std::uint8_t *bytes, std::size_t size) {
  md5_.update(bytes, size);
}

// Samples sit in the high bits of 32. A 32-bit stream goes through as it is, a 24-bit stream
// (shift 8) uses packHigh24, and other depths are shifted down, for example 20 bits by 12, and
// written as (bits + 7) / 8 bytes.
void FlacSignature::addLeftAligned(const std::int32_t *samples, std::size_t count) {
  const int shift = 32 - bits_;
  const int outBytes = (bits_ + 7) / 8;
  if (shift == 0) {
    addBytes(reinterpret_cast<const std::uint8_t *>(samples), count * 4);
    return;
  }
  std::uint8_t *out = scratch(count * static_cast<std::size_t>(outBytes));
  if (shift == 8) {
    packHigh24(samples, count, out);
  } else {
    std::uint8_t *at = out;
    for (std::size_t i = 0; i < count; ++i) {
      // The shift is arithmetic, so the sign is kept, and the low bytes go out least significant
      // first.
      const auto value = static_cast<std::uint32_t>(samples[i] >> shift);
      for (int b = 0; b < outBytes; ++b) *at++ = static_cast<std::uint8_t>(value >> (8 * b));
    }
  }
  addBytes(out, count * static_cast<std::size_t>(outBytes));
}

void FlacSignature::add(const AVFrame &frame) {
  // Once delivered_ is set, later frames add nothing.
  if (delivered_) return;
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const int width = (format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P) ? 2 : 4;
  const bool planar = format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S32P;
  const int channels = frame.ch_layout.nb_channels;
  const std::size_t count = static_cast<std::size_t>(frame.nb_samples) * channels;
  // Packed samples as the signature holds them, or 32-bit ones to cut.
  if (!planar && width == 2 && bits_ == 16) {
    addBytes(frame.extended_data[0], count * 2);
    return;
  }
  if (!planar && width == 4) {
    addLeftAligned(reinterpret_cast<const std::int32_t *>(frame.extended_data[0]), count);
    return;
  }
  // Planar data and other depths in 16-bit containers are shifted down to the stream's depth: S16P
  // at 16 bits shifts by 0 into 2 bytes, and S16 at 8 bits shifts by 8 into 1 byte.
  const int shift = width * 8 - bits_;
  const int outBytes = (bits_ + 7) / 8;
  std::uint8_t *out = scratch(count * static_cast<std::size_t>(outBytes));
  std::uint8_t *at = out;
  for (int i = 0; i < frame.nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Planar frames index plane c by the sample number; packed frames interleave as i * channels
      // + c in plane 0.
      const std::size_t index =
          planar ? static_cast<std::size_t>(i) : static_cast<std::size_t>(i) * channels + c;
      const std::uint8_t *plane = frame.extended_data[planar ? c : 0];
      std::int32_t value = 0;
      if (width == 2)
        value = reinterpret_cast<const std::int16_t *>(plane)[index];
      else
        value = reinterpret_cast<const std::int32_t *>(plane)[index];
      value >>= shift;
      for (int b = 0; b < outBytes; ++b)
        *at++ = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * b));
    }
  }
  addBytes(out, count * static_cast<std::size_t>(outBytes));
}

// Finishes the running MD5 over everything added and compares it with the stored one.
bool FlacSignature::matches() {
  return md5_.finish() == stored_;
}

}  // namespace varelune::audio
