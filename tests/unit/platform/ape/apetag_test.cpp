// Tags of APE files: written as APEv2 (what FFmpeg and players read) or as
// ID3 version 1, read back into the library's record, removed without a
// trace, and never touching the audio.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

#include "apetestsignals.h"
#include "platform/ape/apeinfo.h"
#include "platform/ape/macdll.h"
#include "platform/base/codepage.h"
#include "tests/support/fixtures.h"

using namespace ape_test;
using testing_support::readFile;
using testing_support::run;
using testing_support::writeFile;

namespace {

// Each test starts from one freshly compressed song.ape whose untagged bytes are kept, so removals
// can be compared byte for byte.
class ApeTagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Titles pass through the ANSI code page set here, so it must be set before tag() converts
    // them; TearDown sets it back to 0 so later tests are unaffected.
    varelune::setAnsiCodePage(950);
    const PcmFormat format{16, 2, 44100};
    writeFile(dir.filePath(QStringLiteral("in.wav")),
              makeWav(format, makePcm(Signal::Tones, format, 20000)));
    // 20000 stereo 16-bit blocks at level 2000; the DetailsForTheInformationDialog test checks
    // these very numbers.
    ASSERT_EQ(
        macdll::CompressFile(name("in.wav"), name("song.ape"), 2000, nullptr, nullptr, nullptr), 0);
    untagged = readFile(apePath());
  }
  void TearDown() override { varelune::setAnsiCodePage(0); }

  QString apePath() const { return dir.filePath(QStringLiteral("song.ape")); }
  // Returns a path in the temporary folder, encoded for the file system; the bytes are kept in
  // names so the pointer stays valid after the call returns.
  const char *name(const char *file) {
    names.push_back(QFile::encodeName(dir.filePath(QString::fromLatin1(file))));
    return names.back().constData();
  }
  // Writes all fields at once; only the title varies, and it is converted to the ANSI code page
  // first. A nonzero useOldId3 gives the 128-byte tag at the end of the file instead of APEv2.
  int tag(const QString &title, std::uint8_t genre, std::uint8_t track, int useOldId3) {
    const QByteArray t = varelune::toAnsi(title);
    return macdll::TagFileSimple(name("song.ape"), "Artist A", "Album B", t.constData(),
                                 "Comment C", &genre, "2005", &track, 1, useOldId3);
  }
  // Tag entries as ffprobe reports them, "key=value" lines.
  QString probeTags() {
    // Runs ffprobe on the file and returns its standard output; "-v error" keeps warnings out of
    // the lines being searched.
    const auto out = run(QStringLiteral("ffprobe"),
                         {QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-show_entries"), QStringLiteral("format_tags"),
                          QStringLiteral("-of"), QStringLiteral("default=nw=1"), apePath()});
    return QString::fromUtf8(out.out);
  }
  // Fills the 128-byte record with 0xEE first so bytes the library leaves untouched stand out; the
  // call's return code is kept in lastCode.
  std::vector<std::uint8_t> record() {
    std::vector<std::uint8_t> r(128, 0xEE);
    lastCode = macdll::GetID3Tag(name("song.ape"), r.data());
    return r;
  }
  // Reads a fixed-width field up to its first zero byte or its width, whichever comes first, and
  // decodes it from the ANSI code page; a full 30-byte title with no zero is taken whole.
  static QString field(const std::vector<std::uint8_t> &r, int offset, int width) {
    int n = 0;
    while (n < width && r[offset + n] != 0) ++n;
    return varelune::fromAnsi(QByteArray(reinterpret_cast<const char *>(&r[offset]), n));
  }

  QTemporaryDir dir;
  QByteArray untagged;
  std::vector<QByteArray> names;
  int lastCode = 0;
};

TEST_F(ApeTagTest, AnApeTagIsWrittenInUtf8AndReadBackInTheAnsiCodePage) {
  const QString title = QStringLiteral("月亮代表我的心");
  ASSERT_EQ(tag(title, 17, 7, 0), 0);
  const QString tags = probeTags();
  EXPECT_TRUE(tags.contains(QStringLiteral("TAG:Title=") + title)) << tags.toStdString();
  EXPECT_TRUE(tags.contains(QStringLiteral("TAG:Artist=Artist A")));
  // Genre byte 17 is expected to be written as the name Rock in the APEv2 tag, and track 7 as
  // plain text.
  EXPECT_TRUE(tags.contains(QStringLiteral("TAG:Genre=Rock")));
  EXPECT_TRUE(tags.contains(QStringLiteral("TAG:Track=7")));

  const auto r = record();
  ASSERT_EQ(lastCode, 0);
  // The record follows the ID3 version 1 layout: "TAG" at 0, title, artist and album at 3, 33 and
  // 63 (30 bytes each), year at 93 (4), comment at 97 (29), track at 126 and genre at 127.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.data()), 3), QByteArray("TAG"));
  EXPECT_EQ(field(r, 3, 30), title);
  EXPECT_EQ(field(r, 33, 30), QStringLiteral("Artist A"));
  EXPECT_EQ(field(r, 63, 30), QStringLiteral("Album B"));
  EXPECT_EQ(field(r, 93, 4), QStringLiteral("2005"));
  EXPECT_EQ(field(r, 97, 29), QStringLiteral("Comment C"));
  EXPECT_EQ(r[126], 7);
  EXPECT_EQ(r[127], 17);
  // The audio is untouched: the file still verifies.
  EXPECT_EQ(macdll::VerifyFile(name("song.ape"), nullptr, nullptr, nullptr), 0);
}

TEST_F(ApeTagTest, TaggingAgainReplacesTheTagAndRemovingRestoresTheFile) {
  ASSERT_EQ(tag(QStringLiteral("First"), 0, 1, 0), 0);
  ASSERT_EQ(tag(QStringLiteral("Second"), 255, 0, 0), 0);
  const QByteArray tagged = readFile(apePath());
  // Exactly two markers after tagging twice means the second tag replaced the first instead of
  // being added after it.
  EXPECT_EQ(tagged.count("APETAGEX"), 2);  // one header and one footer
  const auto r = record();
  EXPECT_EQ(field(r, 3, 30), QStringLiteral("Second"));
  EXPECT_EQ(r[127], 255);
  // Genre 255 is expected to leave no Genre entry at all in the APEv2 tag.
  EXPECT_FALSE(probeTags().contains(QStringLiteral("Genre")));

  ASSERT_EQ(macdll::RemoveTag(name("song.ape")), 0);
  // Removal must give back the exact untagged bytes, and GetID3Tag must then report failure.
  EXPECT_EQ(readFile(apePath()), untagged);
  record();
  EXPECT_NE(lastCode, 0);
  // Removing again from an untagged file changes nothing.
  EXPECT_EQ(macdll::RemoveTag(name("song.ape")), 0);
  EXPECT_EQ(readFile(apePath()), untagged);
}

TEST_F(ApeTagTest, AnOldStyleTagIsTheLast128Bytes) {
  ASSERT_EQ(tag(QStringLiteral("Old style"), 8, 3, 1), 0);
  const QByteArray tagged = readFile(apePath());
  // The old-style tag adds exactly 128 bytes after the unchanged audio, beginning with "TAG" and
  // then the title.
  ASSERT_EQ(tagged.size(), untagged.size() + 128);
  EXPECT_EQ(tagged.left(untagged.size()), untagged);
  EXPECT_EQ(tagged.mid(untagged.size(), 12), QByteArray("TAGOld style"));
  const auto r = record();
  ASSERT_EQ(lastCode, 0);
  EXPECT_EQ(field(r, 3, 30), QStringLiteral("Old style"));
  EXPECT_EQ(r[126], 3);
  EXPECT_EQ(r[127], 8);
  ASSERT_EQ(macdll::RemoveTag(name("song.ape")), 0);
  EXPECT_EQ(readFile(apePath()), untagged);
}

TEST_F(ApeTagTest, BytesAfterTheAudioThatAreNoTagAreNeverCut) {
  // The appended bytes begin with "TAG" but are not a valid tag, so RemoveTag must report success
  // and leave them in place.
  QByteArray withJunk = untagged + QByteArray("TAG-but-not-a-tag");
  writeFile(apePath(), withJunk);
  ASSERT_EQ(macdll::RemoveTag(name("song.ape")), 0);
  EXPECT_EQ(readFile(apePath()), withJunk);
}

TEST_F(ApeTagTest, DetailsForTheInformationDialog) {
  ASSERT_EQ(tag(QStringLiteral("Shown"), 13, 2, 0), 0);
  varelune::ape::ApeFileDetails details;
  ASSERT_EQ(varelune::ape::readApeDetails(QFile::encodeName(apePath()).toStdString(), details), 0);
  EXPECT_EQ(details.fileVersion, 3990);
  EXPECT_EQ(details.compressionLevel, 2000);
  EXPECT_EQ(details.channels, 2);
  EXPECT_EQ(details.bitsPerSample, 16);
  EXPECT_EQ(details.sampleRate, 44100u);
  EXPECT_EQ(details.totalBlocks, 20000u);
  // 20000 blocks of 2 channels of 2 bytes give 80000 data bytes; the 44 are the RIFF, fmt and data
  // headers makeWav writes (12 + 24 + 8).
  EXPECT_EQ(details.wavBytes, 44u + 80000u);
  EXPECT_TRUE(details.hasTag);
  EXPECT_EQ(details.tag.title, QStringLiteral("Shown"));

  // A presenter that only records the path and owner handle it receives from the library.
  struct Recorder : varelune::ape::InfoDialogPresenter {
    void showInfo(const varelune::ape::ApeFileDetails &d, std::uintptr_t owner) override {
      shown = QString::fromStdString(d.path);
      ownerSeen = owner;
    }
    QString shown;
    std::uintptr_t ownerSeen = 0;
  } recorder;
  // Without a registered presenter the call reports failure; with one, the owner value 42 must
  // arrive unchanged. The presenter is cleared before the checks so the library holds no pointer
  // to recorder after the test.
  EXPECT_NE(macdll::ShowFileInfoDialog(name("song.ape"), 0), 0);  // no presenter yet
  varelune::ape::setInfoDialogPresenter(&recorder);
  EXPECT_EQ(macdll::ShowFileInfoDialog(name("song.ape"), 42), 0);
  varelune::ape::setInfoDialogPresenter(nullptr);
  EXPECT_EQ(recorder.shown, apePath());
  EXPECT_EQ(recorder.ownerSeen, 42u);
}

}  // namespace
