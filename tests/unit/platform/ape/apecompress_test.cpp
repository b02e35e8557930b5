// The encoder's bytes are pinned: every level, bit depth and channel count
// on material made with integers only (so the same everywhere) must give
// files with these MD5s. A faster encoder may not change a single byte of
// what the earlier one wrote; FFmpeg's decoding of the same material is
// checked by the round-trip test.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "apetestsignals.h"
#include "platform/ape/macdll.h"
#include "tests/support/fixtures.h"

using namespace ape_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Five frames at 1000 to 3000 and two at 4000, none of them whole.
constexpr int kBlocks = 300000;

struct Pinned {
  int bits;
  int channels;
  int level;
  const char *md5Hex;
};

constexpr Pinned kPinned[] = {
    {8, 1, 1000, "3d31d60830be1d365046565b8de5f76f"},
    {8, 1, 2000, "785dd45ce2dac608fc6bad0987165aff"},
    {8, 1, 3000, "a0cfe6d0bf26a9c4c50860ccf48764c5"},
    {8, 1, 4000, "10b84dca919148aacea0dbe1b2890ed9"},
    {8, 2, 1000, "928cc76aaed0ff3dc96f9b8f4be33718"},
    {8, 2, 2000, "50c0bea0b5e6f9319e5ae1aaecf8a234"},
    {8, 2, 3000, "88bf17fdb87c883d69a4faac3a9704c3"},
    {8, 2, 4000, "d818f4622a3ec1f9f55c214fa3bc4b00"},
    {16, 1, 1000, "3eec816dfb87aca5ec3dc9243004e49a"},
    {16, 1, 2000, "aa9be0071868f416db5c9dc99c6c3c1c"},
    {16, 1, 3000, "c49fbc46cddb25c5a6d478fd86ae31fa"},
    {16, 1, 4000, "dfd586674acdaedeb1a29710e193f7c0"},
    {16, 2, 1000, "5951e168115ac974f99dcff2eeea17ef"},
    {16, 2, 2000, "ae9988423460efb7abdad26cf3f51ab4"},
    {16, 2, 3000, "d8ef90b8b1351361d83011b894ac088d"},
    {16, 2, 4000, "35923459d934abe72a45fa0290605d64"},
    {24, 1, 1000, "a53d8bbc9cf7b43125b89a02882035e5"},
    {24, 1, 2000, "15d634cab81ee2d5a3fd900c6b145f1a"},
    {24, 1, 3000, "67b33076174b56a7fc62e5fd95722b87"},
    {24, 1, 4000, "a21ed1f64c4c7a665dbd3f5d10ecbbb9"},
    {24, 2, 1000, "3ef51ecb59fb06b268f130faf66dd4b1"},
    {24, 2, 2000, "e2f1aafb65940aace33acf6d922a33a6"},
    {24, 2, 3000, "b0bf8b42d1085377b54beb5ca49825f3"},
    {24, 2, 4000, "1048daa242cf0532cc6766cef219dbac"},
};

TEST(ApeCompress, EveryLevelWritesTheSameBytesAsBefore) {
  QTemporaryDir dir;
  QString wavPath;
  int wavBits = 0, wavChannels = 0;
  for (const Pinned &row : kPinned) {
    const std::string name = "bits " + std::to_string(row.bits) + ", channels " +
                             std::to_string(row.channels) + ", level " + std::to_string(row.level);
    SCOPED_TRACE(name);
    if (row.bits != wavBits || row.channels != wavChannels) {
      wavBits = row.bits;
      wavChannels = row.channels;
      const PcmFormat format{row.bits, row.channels, 44100};
      wavPath = dir.filePath(QStringLiteral("in%1_%2.wav").arg(row.bits).arg(row.channels));
      // Chunks before and after the data: the stored header and trailer count too.
      writeFile(wavPath, makeWav(format, makePcm(Signal::Plucked, format, kBlocks), true));
    }
    const QString ape = dir.filePath(
        QStringLiteral("out%1_%2_%3.ape").arg(row.bits).arg(row.channels).arg(row.level));
    ASSERT_EQ(macdll::CompressFile(QFile::encodeName(wavPath).constData(),
                                   QFile::encodeName(ape).constData(), row.level, nullptr, nullptr,
                                   nullptr),
              0);
    const QByteArray digest = QCryptographicHash::hash(readFile(ape), QCryptographicHash::Md5);
    EXPECT_EQ(digest.toHex().toStdString(), std::string(row.md5Hex));
  }
}

}  // namespace
