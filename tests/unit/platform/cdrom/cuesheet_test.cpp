/*
 * Checks the cue sheet parser. Fixture disc images (a cue with its bin) are read from disk by
 * parseCueSheet, and hand-written sheets go to parseCueText with the folder that holds a.bin. The
 * cases compare TOC offsets with the fixture's layout and check track fields, sessions, CD-Text
 * and line ends. They also check the code and exact message of refused sheets, the last address an
 * MSF time can hold, and the 1 MiB limit on a sheet's size.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/cdrom/cuesheet.h"
#include "tests/support/discimage.h"
#include "tests/support/fixtures.h"

using namespace varelune::cdrom;
using testing_support::DataTrack;
using testing_support::DiscImageSpec;
using testing_support::ImageTrack;

namespace {

// The parser gives unsigned offsets; the fixture's offsets are a QList<int>, so they are converted
// to compare as lists.
QList<int> asList(const std::vector<std::uint32_t> &values) {
  QList<int> list;
  for (std::uint32_t v : values) list << int(v);
  return list;
}

struct ImageCase {
  const char *name;
  DiscImageSpec spec;
};

// The CD-Text case gives the second track a title but no performer, and 99 tracks reaches the
// highest number a sheet may use, since TRACK 100 is refused below.
std::vector<ImageCase> imageCases() {
  DiscImageSpec cdText;
  cdText.title = QStringLiteral("Album");
  cdText.performer = QStringLiteral("Band");
  cdText.tracks = {{100, QStringLiteral("One"), QStringLiteral("Singer")},
                   {80, QStringLiteral("Two"), {}}};
  DiscImageSpec dataLast = testing_support::plainDisc(3, 90);
  dataLast.data = DataTrack::Last;
  DiscImageSpec dataFirst = testing_support::plainDisc(2, 120);
  dataFirst.data = DataTrack::First;
  return {{"plain", testing_support::plainDisc(4, 77)},
          {"cdtext", cdText},
          {"data_last", dataLast},
          {"data_first", dataFirst},
          {"tracks_99", testing_support::plainDisc(99, 8)}};
}

}  // namespace

// The parser's addresses agree with the layout the fixture wrote, so a TOC
// built from the sheet gives the disc id of the image's own offsets.
TEST(CueSheet, AddressesMatchTheImagesLayout) {
  for (const ImageCase &c : imageCases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const auto image = testing_support::makeDiscImage(dir.path(), c.spec);
    ASSERT_TRUE(image.ok) << image.error.toStdString();
    const auto sheet = parseCueSheet(image.cuePath.toStdString());
    ASSERT_TRUE(sheet.ok()) << sheet.status.message;
    // The offsets include the lead-out, so a disc id computed from this TOC equals the one from
    // the image's own layout.
    EXPECT_EQ(asList(sheet.value.tocOffsets()), image.offsets);
    ASSERT_EQ(int(sheet.value.tracks.size()), image.trackCount());
    for (int i = 0; i < image.trackCount(); ++i) {
      const CueTrack &track = sheet.value.tracks[std::size_t(i)];
      EXPECT_EQ(track.number, i + 1);
      EXPECT_EQ(track.audio, !image.dataTracks.contains(i + 1));
      // Data tracks are skipped, since only audio tracks have fixture samples to compare.
      if (!track.audio) continue;
      // The track's bytes in the bin are the fixture's samples.
      const QByteArray bin = testing_support::readFile(image.binPath);
      // Each raw frame is 2352 bytes, so the track spans frames * 2352 bytes from its fileOffset
      // in the bin.
      EXPECT_EQ(bin.mid(qsizetype(track.fileOffset), qsizetype(track.frames) * 2352),
                image.samples[i]);
    }
  }
}

TEST(CueSheet, SecondSessionStartsAfterTheGap) {
  DiscImageSpec spec = testing_support::plainDisc(2, 75);
  spec.data = DataTrack::Last;
  QTemporaryDir dir;
  const auto image = testing_support::makeDiscImage(dir.path(), spec);
  const auto sheet = parseCueSheet(image.cuePath.toStdString());
  ASSERT_TRUE(sheet.ok()) << sheet.status.message;
  // The data track added last is the third track, and it opens session 2.
  EXPECT_EQ(sheet.value.tracks[2].session, 2);
  EXPECT_EQ(sheet.value.tracks[2].start, 150u + kSessionGapFrames);
  EXPECT_EQ(sheet.value.tracks[1].frames, 75u);  // the gap is no part of track 2
  // Control 4 is the data-track bit of the Q-channel control field.
  EXPECT_EQ(sheet.value.tracks[2].control(), 4);
}

TEST(CueSheet, CdTextOfDiscAndTracks) {
  QTemporaryDir dir;
  const auto image = testing_support::makeDiscImage(dir.path(), imageCases()[1].spec);
  const auto sheet = parseCueSheet(image.cuePath.toStdString());
  ASSERT_TRUE(sheet.ok());
  EXPECT_TRUE(sheet.value.hasCdText());
  EXPECT_EQ(sheet.value.text.title, "Album");
  EXPECT_EQ(sheet.value.text.performer, "Band");
  EXPECT_EQ(sheet.value.tracks[0].text.title, "One");
  EXPECT_EQ(sheet.value.tracks[0].text.performer, "Singer");
  EXPECT_EQ(sheet.value.tracks[1].text.title, "Two");

  // A plain disc made in its own subfolder has no CD-Text at all.
  const auto plain = testing_support::makeDiscImage(dir.path() + QStringLiteral("/p"),
                                                    testing_support::plainDisc(2));
  EXPECT_FALSE(parseCueSheet(plain.cuePath.toStdString()).value.hasCdText());
}

TEST(CueSheet, GapsAndIndexZero) {
  QTemporaryDir dir;
  // The bin holds 300 frames, so the lead-out is 150 + 300 + 10 pregap frames = 460.
  ASSERT_TRUE(testing_support::writeFile(dir.filePath(QStringLiteral("a.bin")),
                                         QByteArray(300 * 2352, '\0')));
  const std::string text =
      "FILE \"a.bin\" BINARY\n"
      "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n"
      "  TRACK 03 AUDIO\n    PREGAP 00:00:10\n    INDEX 01 00:03:00\n";
  // Sheets come with LF, CR LF or CR alone after each line.
  for (const char *lineEnd : {"\n", "\r\n", "\r"}) {
    // PrintToString shows the line end escaped, so the trace tells the three runs apart.
    SCOPED_TRACE(testing::PrintToString(lineEnd));
    const QByteArray ended = QByteArray::fromStdString(text).replace("\n", lineEnd);
    const auto sheet = parseCueText(ended.toStdString(), dir.path().toStdString());
    ASSERT_TRUE(sheet.ok()) << sheet.status.message;
    // INDEX 00 counts in the track before; PREGAP adds frames no file holds.
    EXPECT_EQ(asList(sheet.value.tocOffsets()), (QList<int>{150, 300, 385, 460}));
  }
}

TEST(CueSheet, BrokenSheetsFailWithTheirReason) {
  QTemporaryDir dir;
  testing_support::writeFile(dir.filePath(QStringLiteral("a.bin")), QByteArray(75 * 2352, '\0'));
  struct Case {
    const char *name;
    std::string text;
    int code;
  } cases[] = {
      {"no tracks", "FILE \"a.bin\" BINARY\n", kCueSyntax},
      {"missing bin", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       kCueMissingFile},
      {"track before file", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", kCueSyntax},
      {"no index 01", "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n", kCueSyntax},
      {"bad time", "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:61:00\n", kCueSyntax},
      {"track 100", "FILE \"a.bin\" BINARY\n TRACK 100 AUDIO\n INDEX 01 00:00:00\n", kCueSyntax},
      {"numbers back",
       "FILE \"a.bin\" BINARY\n TRACK 02 AUDIO\n INDEX 01 00:00:00\n TRACK 01 AUDIO\n"
       " INDEX 01 00:00:10\n",
       kCueSyntax},
      {"index past end", "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:09:00\n",
       kCueSyntax},
      {"wave file", "FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n", kCueSyntax},
      {"binary junk", std::string("\x01\x02\0\xFF garbage\n", 14), kCueSyntax},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = parseCueText(c.text, dir.path().toStdString());
    EXPECT_FALSE(sheet.ok());
    EXPECT_EQ(sheet.status.code, c.code);
    EXPECT_FALSE(sheet.status.message.empty());
  }
}

TEST(CueSheet, UnreadableFiles) {
  QTemporaryDir dir;
  // A missing file and an empty file get the same unreadable code.
  EXPECT_EQ(parseCueSheet(dir.filePath(QStringLiteral("none.cue")).toStdString()).status.code,
            kCueUnreadable);
  testing_support::writeFile(dir.filePath(QStringLiteral("empty.cue")), {});
  EXPECT_EQ(parseCueSheet(dir.filePath(QStringLiteral("empty.cue")).toStdString()).status.code,
            kCueUnreadable);
}

// Sheets refused for what their TOC could not say, each with its reason.
TEST(CueSheet, RefusedSheetsNameTheLineAndTheReason) {
  QTemporaryDir dir;
  testing_support::writeFile(dir.filePath(QStringLiteral("a.bin")), QByteArray(300 * 2352, '\0'));
  const std::string head = "FILE \"a.bin\" BINARY\n";
  // Each 99-minute pregap is 445500 frames. Track 4 lands at 150 + 225 + 891000 + 260550 =
  // 1151925, and the lead-out at 1152000, one frame past 255:59:74 = 1151999.
  const std::string pregaps = head +
                              " TRACK 01 AUDIO\n INDEX 01 00:00:00\n"
                              " TRACK 02 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:01:00\n"
                              " TRACK 03 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:02:00\n"
                              " TRACK 04 AUDIO\n PREGAP 57:54:00\n INDEX 01 00:03:00\n";
  const struct {
    const char *name;
    std::string text;
    const char *message;
  } cases[] = {
      {"number skipped",
       head + " TRACK 01 AUDIO\n INDEX 01 00:00:00\n TRACK 03 AUDIO\n INDEX 01 00:01:00\n",
       "cue sheet line 4: track 03 follows track 01: tracks must be numbered one after another"},
      {"number repeated",
       head + " TRACK 02 AUDIO\n INDEX 01 00:00:00\n TRACK 02 AUDIO\n INDEX 01 00:01:00\n",
       "cue sheet line 4: track 02 follows track 02: tracks must be numbered one after another"},
      {"NUL in a title",
       head + " TRACK 01 AUDIO\n TITLE \"One" + std::string(1, '\0') + "CD\"\n INDEX 01 00:00:00\n",
       "cue sheet line 3: NUL byte in the sheet"},
      {"NUL outside quotes", head + std::string(1, '\0') + " TRACK 01 AUDIO\n",
       "cue sheet line 2: NUL byte in the sheet"},
      // Lines counted alike whatever ends them.
      {"number skipped, lines ended by CR",
       "FILE \"a.bin\" BINARY\r TRACK 01 AUDIO\r INDEX 01 00:00:00\r TRACK 03 AUDIO\r",
       "cue sheet line 4: track 03 follows track 01: tracks must be numbered one after another"},
      {"number skipped, mixed line ends",
       "FILE \"a.bin\" BINARY\r\n TRACK 01 AUDIO\r INDEX 01 00:00:00\n\r TRACK 03 AUDIO\r\n",
       "cue sheet line 5: track 03 follows track 01: tracks must be numbered one after another"},
      {"INDEX 00 after INDEX 01 at a later time",
       head + " TRACK 01 AUDIO\n INDEX 01 00:00:00\n TRACK 02 AUDIO\n INDEX 01 00:01:00\n"
              " INDEX 00 00:02:00\n",
       "cue sheet line 6: INDEX 00 later than INDEX 01 of its track"},
      {"INDEX 01 before INDEX 00 in time",
       head + " TRACK 01 AUDIO\n INDEX 01 00:00:00\n TRACK 02 AUDIO\n INDEX 00 00:02:00\n"
              " INDEX 01 00:01:00\n",
       "cue sheet line 6: INDEX 00 later than INDEX 01 of its track"},
      {"one frame past 255:59:74", pregaps, "the disc is longer than an MSF address can hold"},
      {"three pregaps of 99 minutes",
       head + " TRACK 01 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:00:00\n"
              " TRACK 02 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:01:00\n"
              " TRACK 03 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:02:00\n",
       "the disc is longer than an MSF address can hold"},
      {"many sessions past it",
       head + " TRACK 01 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:00:00\n REM SESSION 99\n"
              " TRACK 02 MODE1/2352\n PREGAP 99:00:00\n INDEX 01 00:01:00\n",
       "the disc is longer than an MSF address can hold"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = parseCueText(c.text, dir.path().toStdString());
    EXPECT_FALSE(sheet.ok());
    EXPECT_EQ(sheet.status.code, kCueSyntax);
    EXPECT_EQ(sheet.status.message, c.message);
  }
}

// Up to the last MSF address the disc stands, minutes past 99 and 255 too
// close to call for a byte that wraps.
TEST(CueSheet, AddressesUpToTheLastMsfAddress) {
  QTemporaryDir dir;
  testing_support::writeFile(dir.filePath(QStringLiteral("a.bin")), QByteArray(300 * 2352, '\0'));
  // Numbering may start at 7. A pregap of 57:53:74 (260549 frames) brings the lead-out to exactly
  // 1151999, one frame short of what the refused pregaps case reaches.
  const std::string text =
      "FILE \"a.bin\" BINARY\n"
      " TRACK 07 AUDIO\n INDEX 01 00:00:00\n"
      " TRACK 08 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:01:00\n"
      " TRACK 09 AUDIO\n PREGAP 99:00:00\n INDEX 01 00:02:00\n"
      " TRACK 10 AUDIO\n PREGAP 57:53:74\n INDEX 01 00:03:00\n";
  const auto sheet = parseCueText(text, dir.path().toStdString());
  ASSERT_TRUE(sheet.ok()) << sheet.status.message;
  EXPECT_EQ(asList(sheet.value.tocOffsets()),
            (QList<int>{150, 445725, 891300, 1151924, 255 * 4500 + 59 * 75 + 74}));
  EXPECT_EQ(sheet.value.firstTrack(), 7);
  EXPECT_EQ(sheet.value.lastTrack(), 10);
}

// A sheet is read whole however long, up to 1 MiB; past that it is refused.
TEST(CueSheet, LongSheetsAreReadWholeUpToTheLimit) {
  QTemporaryDir dir;
  testing_support::writeFile(dir.filePath(QStringLiteral("a.bin")), QByteArray(150 * 2352, '\0'));
  // The title sits on the last line, so a read that stops early loses it.
  const QByteArray tracks =
      "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n"
      " TRACK 02 AUDIO\n TITLE \"Last line\"\n INDEX 01 00:01:00\n";
  const struct {
    const char *name;
    qsizetype remarks;  // bytes of REM lines before the tracks
    bool ok;
  } cases[] = {{"three read pieces", 40000, true},
               {"just under 1 MiB", (1 << 20) - 200, true},
               {"over 1 MiB", 1 << 20, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray text;
    while (text.size() + 10 <= c.remarks) text += "REM 45678\n";
    text += tracks;
    const QString path = dir.filePath(QStringLiteral("long.cue"));
    ASSERT_TRUE(testing_support::writeFile(path, text));
    const auto sheet = parseCueSheet(path.toStdString());
    EXPECT_EQ(sheet.ok(), c.ok) << sheet.status.message;
    if (c.ok) {
      // With 150 frames in the bin and track 2 at 1 s, the offsets are 150, 225 and a lead-out of
      // 300.
      EXPECT_EQ(asList(sheet.value.tocOffsets()), (QList<int>{150, 225, 300}));
      EXPECT_EQ(sheet.value.tracks.back().text.title, "Last line");
    } else {
      EXPECT_EQ(sheet.status.code, kCueSyntax);
      EXPECT_NE(sheet.status.message.find("too large"), std::string::npos);
    }
  }
}
