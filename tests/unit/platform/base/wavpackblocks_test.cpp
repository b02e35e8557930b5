// The block walk of WavPack files made by the real wavpack: whole files
// with tags and other bytes around their blocks count every sample; a copy
// cut at its start or end, a lost block and a changed header byte do not.
#include "platform/base/wavpackblocks.h"

#include <fcntl.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/base/fd.h"
#include "tests/support/fixtures.h"

using varelune::base::WavPackBlocks;
using Verdict = WavPackBlocks::Verdict;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

// The offsets of a file's blocks, from their own size fields.
std::vector<qsizetype> blockOffsets(const QByteArray &file) {
  std::vector<qsizetype> offsets;
  for (qsizetype at = file.indexOf("wvpk"); at >= 0 && at + 32 <= file.size();) {
    offsets.push_back(at);
    const auto *b = reinterpret_cast<const std::uint8_t *>(file.constData() + at);
    at += 8 + qsizetype(b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t(b[7]) << 24);
  }
  return offsets;
}

// Two tones made once: stereo (one block per group) and 6 channels (four
// blocks per group).
class Files {
 public:
  static const Files &get() {
    static const Files made;
    return made;
  }
  QByteArray stereo;
  QByteArray sixChannels;
  static constexpr std::uint64_t kSamples = 3 * 44100;

 private:
  Files() {
    stereo = make(2);
    sixChannels = make(6);
  }
  QByteArray make(int channels) {
    testing_support::ToneSpec spec;
    spec.channels = channels;
    spec.seconds = 3.0;
    const QString wav = folder_.path() + QStringLiteral("/tone%1.wav").arg(channels);
    const QString wv = folder_.path() + QStringLiteral("/tone%1.wv").arg(channels);
    if (!testing_support::makeTone(wav, spec)) return {};
    testing_support::run(q("wavpack"), {q("-q"), q("-y"), wav, q("-o"), wv});
    return testing_support::readFile(wv);
  }
  QTemporaryDir folder_;
};

class WavPackBlocksTest : public ::testing::Test {
 protected:
  WavPackBlocks scan(const QByteArray &bytes) {
    const QString path = dir.path() + q("/file.wv");
    EXPECT_TRUE(testing_support::writeFile(path, bytes));
    const varelune::base::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY));
    return varelune::base::scanWavPackBlocks(fd.get());
  }
  QTemporaryDir dir;
};

QByteArray id3v2(int body) {
  QByteArray tag("ID3\x03\x00\x00", 6);
  for (int shift : {21, 14, 7, 0}) tag.append(char(body >> shift & 0x7F));
  return tag + QByteArray(body, '\0');
}

QByteArray apeFooterTag() {
  QByteArray tag("APETAGEX");
  tag.append("\xD0\x07\0\0\x20\0\0\0\0\0\0\0\0\0\0\0", 16);
  return tag + QByteArray(8, '\0');
}

struct Whole {
  const char *what;
  std::function<QByteArray(const QByteArray &)> change;
};

TEST_F(WavPackBlocksTest, WholeFilesCountEverySample) {
  ASSERT_FALSE(Files::get().stereo.isEmpty());
  const Whole cases[] = {
      {"as made", [](const QByteArray &f) -> QByteArray { return f; }},
      {"an ID3v2 tag in front", [](const QByteArray &f) -> QByteArray { return id3v2(300) + f; }},
      {"two ID3v2 tags in front",
       [](const QByteArray &f) -> QByteArray { return id3v2(40) + id3v2(90) + f; }},
      {"an ID3v1 tag at the end",
       [](const QByteArray &f) -> QByteArray { return f + "TAG" + QByteArray(125, ' '); }},
      {"an APEv2 tag at the end",
       [](const QByteArray &f) -> QByteArray { return f + apeFooterTag(); }},
      {"other bytes between two blocks",
       [](const QByteArray &f) -> QByteArray {
         const qsizetype second = blockOffsets(f)[1];
         return f.left(second) + QByteArray(50, 'x') + f.mid(second);
       }},
  };
  for (const QByteArray &file : {Files::get().stereo, Files::get().sixChannels}) {
    for (const Whole &c : cases) {
      SCOPED_TRACE(c.what);
      const WavPackBlocks blocks = scan(c.change(file));
      EXPECT_EQ(blocks.verdict, Verdict::Whole) << blocks.why;
      EXPECT_EQ(blocks.samples, Files::kSamples);
      EXPECT_EQ(blocks.stated, std::int64_t(Files::kSamples));
    }
  }
}

struct Damage {
  const char *what;
  std::function<QByteArray(const QByteArray &)> change;
};

QByteArray flip(const QByteArray &file, qsizetype at) {
  QByteArray changed = file;
  changed[at] = char(changed[at] ^ 0x5A);
  return changed;
}

TEST_F(WavPackBlocksTest, ALostOrChangedBlockIsDamage) {
  std::vector<Damage> cases = {
      {"cut at its start",
       [](const QByteArray &f) -> QByteArray { return f.mid(blockOffsets(f)[1]); }},
      {"cut inside its first block", [](const QByteArray &f) -> QByteArray { return f.mid(100); }},
      {"cut by one byte at its end",
       [](const QByteArray &f) -> QByteArray { return f.left(f.size() - 1); }},
      {"a block in the middle lost",
       [](const QByteArray &f) -> QByteArray {
         const auto at = blockOffsets(f);
         return f.left(at[3]) + f.mid(at[4]);
       }},
      {"the last block lost",
       [](const QByteArray &f) -> QByteArray { return f.left(blockOffsets(f).back()); }},
  };
  // Every byte of the first header that says which samples the block
  // holds: the magic, the upper bytes of the size, the version, the
  // indices, the total, the sample count, the initial and final flags. (A
  // size made smaller leaves the block's tail as bytes between blocks, which
  // the format allows: the decoder's CRC of the block finds that.)
  for (int at :
       {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25}) {
    cases.push_back({"a changed byte of the first header",
                     [at](const QByteArray &f) -> QByteArray { return flip(f, at); }});
  }
  for (const QByteArray &file : {Files::get().stereo, Files::get().sixChannels}) {
    ASSERT_FALSE(file.isEmpty());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Damage &c = cases[i];
      SCOPED_TRACE(std::string(c.what) + " (case " + std::to_string(i) + ")");
      const WavPackBlocks blocks = scan(c.change(file));
      EXPECT_EQ(blocks.verdict, Verdict::Damaged);
      EXPECT_FALSE(blocks.why.empty());
    }
  }
}

TEST_F(WavPackBlocksTest, ABlockOfAGroupLostIsDamage) {
  const QByteArray &file = Files::get().sixChannels;
  const auto at = blockOffsets(file);
  ASSERT_GE(at.size(), 8u);
  // The first group's blocks are at[0] to at[3]: without its first or its
  // last, the group is not whole.
  EXPECT_EQ(scan(file.left(at[0]) + file.mid(at[1])).verdict, Verdict::Damaged);
  EXPECT_EQ(scan(file.left(at[3]) + file.mid(at[4])).verdict, Verdict::Damaged);
}

TEST_F(WavPackBlocksTest, AFileWithoutBlocksIsNoWavPack) {
  EXPECT_EQ(scan(QByteArray("RIFF....WAVEfmt ") + QByteArray(4000, '\1')).verdict,
            Verdict::NotWavPack);
  EXPECT_EQ(scan(QByteArray()).verdict, Verdict::NotWavPack);
  EXPECT_EQ(scan(id3v2(100)).verdict, Verdict::NotWavPack);
}

}  // namespace
