// The information dialog shows what the library read from the file.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "apetestsignals.h"
#include "platform/ape/apeinfodialog.h"
#include "platform/ape/macdll.h"
#include "tests/support/fixtures.h"

using namespace ape_test;

namespace {

// Collects the text of every QLabel anywhere below the dialog, in findChildren order, so a test
// can look for a value without knowing the layout.
QStringList labelTexts(const QWidget &dialog) {
  QStringList texts;
  for (const QLabel *label : dialog.findChildren<QLabel *>()) texts << label->text();
  return texts;
}

// Builds a mono 24-bit 48 kHz file at level 3000 and tags it. It reads the file's details through
// the library, then checks that each expected value is the exact text of some label in the dialog
// built from them.
TEST(ApeInfoDialogTest, ShowsFormatLengthSizesAndTag) {
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("in.wav"));
  const QString ape = dir.filePath(QStringLiteral("in.ape"));
  const PcmFormat format{24, 1, 48000};
  testing_support::writeFile(wav, makeWav(format, makePcm(Signal::Tones, format, 96000)));
  ASSERT_EQ(
      macdll::CompressFile(QFile::encodeName(wav).constData(), QFile::encodeName(ape).constData(),
                           3000, nullptr, nullptr, nullptr),
      0);
  // Genre and track are passed by pointer; genre 8 is expected to be shown as "Jazz" below.
  const std::uint8_t genre = 8, track = 4;
  ASSERT_EQ(macdll::TagFileSimple(QFile::encodeName(ape).constData(), "Someone", "Record", "Tune",
                                  "", &genre, "1999", &track, 1, 0),
            0);
  varelune::ape::ApeFileDetails details;
  ASSERT_EQ(varelune::ape::readApeDetails(QFile::encodeName(ape).toStdString(), details), 0);
  varelune::ape::ApeInfoDialog dialog(details);
  const QStringList texts = labelTexts(dialog);
  EXPECT_TRUE(texts.contains(QStringLiteral("3.990")));
  EXPECT_TRUE(texts.contains(QStringLiteral("High (3000)")));
  EXPECT_TRUE(texts.contains(QStringLiteral("48000 Hz, 24-bit, mono")));
  // 96000 blocks at 48000 Hz last 96000 / 48000 = 2 s, shown as 0:02.00.
  EXPECT_TRUE(texts.contains(QStringLiteral("0:02.00 (96000 blocks, 2 frames)")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Tune")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Jazz")));
  // The file's full path is shown too, as one whole label.
  EXPECT_TRUE(texts.contains(ape));
}

}  // namespace
