/*
 * Checks that leadingId3v2Length returns the offset where audio starts after any ID3v2 tags at the
 * front of a file. `tag` builds a synthetic header and zeroed body, `join` glues tags onto a fake
 * audio frame, and `lengthOf` serves reads from the in-memory bytes. One table drives every case,
 * including malformed or cut tags, which must yield 0.
 */
#include "platform/base/leadingtags.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using varelune::base::leadingId3v2Length;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An ID3v2 tag of `body` bytes: version, flags and the size as the header
// states it (7 bits a byte), then the footer where the flags announce one.
Bytes tag(std::uint8_t version, std::uint8_t flags, std::uint32_t body) {
  // Each size byte holds 7 bits, high group first. For example, 300 = 2*128 + 44 gives the size
  // bytes 0, 0, 2, 44.
  Bytes bytes = {'I',
                 'D',
                 '3',
                 version,
                 0,
                 flags,
                 std::uint8_t(body >> 21 & 0x7F),
                 std::uint8_t(body >> 14 & 0x7F),
                 std::uint8_t(body >> 7 & 0x7F),
                 std::uint8_t(body & 0x7F)};
  // The body is zero bytes, so only the header's size decides where it ends.
  bytes.resize(bytes.size() + body, 0);
  // A footer is appended only for version 4 or later with flag 0x10. Its size bytes are zero, and
  // it adds 10 bytes to the expected offset.
  if (version >= 4 && (flags & 0x10))
    for (std::uint8_t b : Bytes{'3', 'D', 'I', version, 0, flags, 0, 0, 0, 0}) bytes.push_back(b);
  return bytes;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::uint64_t lengthOf(const Bytes &file) {
  return leadingId3v2Length(
      [&](std::uint64_t offset, void *buffer, std::size_t count) {
        // A read past the end fails instead of copying, which is how a tag longer than the file is
        // detected.
        if (offset + count > file.size()) return false;
        std::memcpy(buffer, file.data() + offset, count);
        return true;
      },
      file.size());
}

struct Case {
  const char *what;
  Bytes file;
  std::uint64_t audioStart;
};

TEST(LeadingTags, AudioBeginsAfterEveryTagInFront) {
  const Bytes audio = {'M', 'A', 'C', ' ', 0x96, 0x0F, 0, 0, 0, 0, 0, 0};
  Bytes highSize = tag(3, 0, 300);
  // Index 8 is the third size byte. A set top bit breaks the 7-bit rule, so the tag is rejected.
  highSize[8] = 0x82;  // a size byte with its top bit set: no tag
  Bytes versionFF = tag(3, 0, 20);
  versionFF[3] = 0xFF;
  Bytes cut = tag(3, 0, 4000);
  // Only 100 of the 10 + 4000 bytes the header states remain.
  cut.resize(100);
  const Case cases[] = {
      {"no tag", audio, 0},
      {"version 3, a size over 127", join({tag(3, 0, 300), audio}), 10 + 300},
      {"version 4 with a footer", join({tag(4, 0x10, 500), audio}), 10 + 500 + 10},
      {"the footer flag of version 3 means none", join({tag(3, 0x10, 40), audio}), 10 + 40},
      {"two tags, one after the other", join({tag(3, 0, 64), tag(4, 0x10, 32), audio}),
       10 + 64 + 10 + 32 + 10},
      {"a size byte with its top bit set", join({highSize, audio}), 0},
      {"version 0xFF", join({versionFF, audio}), 0},
      {"a tag longer than the file", cut, 0},
      {"a tag that is the whole file", tag(3, 0, 16), 26},
      {"ten bytes of nothing", Bytes(10, 0), 0},
      {"shorter than a header", Bytes{'I', 'D', '3'}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lengthOf(c.file), c.audioStart);
  }
}

}  // namespace
