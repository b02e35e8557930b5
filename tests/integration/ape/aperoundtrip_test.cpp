// Every level, bit depth and channel count, on tones, noise, silence, a DC
// offset with full-scale peaks and plucked chords: FFmpeg decodes what we
// write bit-exactly with CRC checking on, decompression gives the WAV file
// back byte for byte, and verification accepts it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "apetestsignals.h"
#include "platform/ape/macdll.h"
#include "tests/support/fixtures.h"

using namespace ape_test;
using testing_support::readFile;
using testing_support::run;
using testing_support::writeFile;

namespace {

// One parameter set of the round-trip suite.
struct Layout {
  int bits;
  int channels;
};

class ApeRoundTrip : public ::testing::TestWithParam<Layout> {
 protected:
  QString path(const QString &file) const { return dir.filePath(file); }
  static QByteArray encoded(const QString &p) { return QFile::encodeName(p); }

  // Decodes all files in one FFmpeg run (CRC checking on), each into the
  // raw file beside it; returns FFmpeg's complaints.
  QByteArray decodeWithCrcCheck(const QStringList &apes, int bits) {
    // FFmpeg's raw output format and PCM codec follow the bit depth: unsigned 8-bit, or signed
    // little-endian 16- or 24-bit.
    const QString format = bits == 8    ? QStringLiteral("u8")
                           : bits == 16 ? QStringLiteral("s16le")
                                        : QStringLiteral("s24le");
    const QString codec = bits == 8    ? QStringLiteral("pcm_u8")
                          : bits == 16 ? QStringLiteral("pcm_s16le")
                                       : QStringLiteral("pcm_s24le");
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    // All inputs come first, each with CRC checking; the outputs follow, so -map i sends input i
    // to the raw file named after apes[i].
    for (const QString &ape : apes) {
      args << QStringLiteral("-err_detect") << QStringLiteral("crccheck+explode")
           << QStringLiteral("-i") << ape;
    }
    for (int i = 0; i < apes.size(); ++i) {
      args << QStringLiteral("-map") << QString::number(i) << QStringLiteral("-c:a") << codec
           << QStringLiteral("-f") << format << apes[i] + QStringLiteral(".raw");
    }
    const auto out = run(QStringLiteral("ffmpeg"), args);
    // The marker makes a failed run count as an error even when FFmpeg printed nothing.
    return out.exitCode == 0 ? out.err : out.err + QByteArray(" (ffmpeg failed)");
  }

  QTemporaryDir dir;
};

TEST_P(ApeRoundTrip, FfmpegDecodesEveryLevelBitExactly) {
  const Layout layout = GetParam();
  const PcmFormat format{layout.bits, layout.channels, 44100};
  struct Material {
    Signal signal;
    int blocks;
  } materials[] = {
      {Signal::Tones, 73728 + 5653},  // two frames at 1000 to 3000, not a whole number
      {Signal::Noise, 6000},
      {Signal::Silence, 3000},
      {Signal::DcPeaks, 9001},
      {Signal::Tones, 3},
      // The material whose bytes the unit test pins: two frames at 4000.
      {Signal::Plucked, 300000},
  };
  // Numbers the WAV files from 1, for unique names.
  int count = 0;
  QStringList apes;
  QList<QByteArray> expected;
  for (const Material &m : materials) {
    const QByteArray pcm = makePcm(m.signal, format, m.blocks);
    const QByteArray wav = makeWav(format, pcm, m.signal == Signal::DcPeaks);
    const QString wavPath = path(QStringLiteral("in%1.wav").arg(++count));
    writeFile(wavPath, wav);
    for (int level : {1000, 2000, 3000, 4000}) {
      SCOPED_TRACE(QStringLiteral("%1, %2 blocks, level %3")
                       .arg(signalName(m.signal))
                       .arg(m.blocks)
                       .arg(level)
                       .toStdString());
      const QString ape = path(QStringLiteral("out%1_%2.ape").arg(count).arg(level));
      // A zero return is success; levels 1000 to 4000 are each compressed from the same WAV.
      ASSERT_EQ(macdll::CompressFile(encoded(wavPath).constData(), encoded(ape).constData(), level,
                                     nullptr, nullptr, nullptr),
                0);
      apes << ape;
      // Appended in step with apes, so expected[i] is the PCM for apes[i].
      expected << pcm;

      const QString back = path(QStringLiteral("back%1_%2.wav").arg(count).arg(level));
      ASSERT_EQ(macdll::DecompressFile(encoded(ape).constData(), encoded(back).constData(), nullptr,
                                       nullptr, nullptr),
                0);
      // The decompressed WAV must match the original byte for byte, header included.
      EXPECT_TRUE(readFile(back) == wav);
      EXPECT_EQ(macdll::VerifyFile(encoded(ape).constData(), nullptr, nullptr, nullptr), 0);
    }
  }
  // Six materials at four levels give 24 files, decoded in a single FFmpeg run.
  const QByteArray errors = decodeWithCrcCheck(apes, layout.bits);
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  for (int i = 0; i < apes.size(); ++i) {
    SCOPED_TRACE(apes[i].toStdString());
    const QByteArray decoded = readFile(apes[i] + QStringLiteral(".raw"));
    // The size is asserted first so a length mismatch stops before the content comparison.
    ASSERT_EQ(decoded.size(), expected[i].size());
    EXPECT_TRUE(decoded == expected[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ApeRoundTrip,
                         ::testing::Values(Layout{8, 1}, Layout{8, 2}, Layout{16, 1}, Layout{16, 2},
                                           Layout{24, 1}, Layout{24, 2}),
                         [](const auto &info) {
                           return QStringLiteral("bits%1_channels%2")
                               .arg(info.param.bits)
                               .arg(info.param.channels)
                               .toStdString();
                         });

// Compresses one generated music file at every level and compares the sizes against FLAC at -8.
TEST(ApeCompression, NormalBeatsFlacBestAndHigherLevelsAreNoLarger) {
  QTemporaryDir dir;
  QString wav;
  ASSERT_TRUE(makeMusic(dir.path(), 4.0, &wav));
  const QString flac = dir.filePath(QStringLiteral("music.flac"));
  ASSERT_EQ(run(QStringLiteral("flac"), {QStringLiteral("-8"), QStringLiteral("-s"),
                                         QStringLiteral("-f"), wav, QStringLiteral("-o"), flac})
                .exitCode,
            0);
  const qint64 flacBytes = QFile(flac).size();
  qint64 previous = 0;
  for (int level : {1000, 2000, 3000, 4000}) {
    const QString ape = dir.filePath(QStringLiteral("music%1.ape").arg(level));
    ASSERT_EQ(
        macdll::CompressFile(QFile::encodeName(wav).constData(), QFile::encodeName(ape).constData(),
                             level, nullptr, nullptr, nullptr),
        0);
    const qint64 bytes = QFile(ape).size();
    // Only level 2000 is held against FLAC's size.
    if (level == 2000) {
      EXPECT_LT(bytes, flacBytes);
    }
    // previous is 0 for the first level, so that level has nothing to compare against; each later
    // level must be no larger than the one before.
    if (previous > 0) {
      EXPECT_LE(bytes, previous) << "level " << level;
    }
    previous = bytes;
  }
}

}  // namespace
