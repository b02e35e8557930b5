// What the control answers for disc images, family by family: the TOC of
// every reader, the disc id of that TOC and the CD-Text, each case with the
// answer it must give. A refused sheet gives no TOC through any reader.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QTemporaryDir>

#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "platform/base/codepage.h"
#include "platform/cdrom/drivetable.h"
#include "tests/support/discorahost.h"
#include "tests/support/fixtures.h"

namespace varelune::discora {
namespace {

using testing_support::DiscoraHost;
namespace id = dispid;

// One image and what every reader must answer for it; the cue is a template whose bin name
// checkThroughEveryReader fills in, and a refused sheet has both toc and discId empty.
struct ImageCase {
  const char *name;
  QByteArray cue;          // "@BIN@" stands for the case's bin file
  QList<int> trackFrames;  // the frames the bin holds
  const char *toc;         // every reader's answer; "" when the sheet is refused
  const char *discId;      // of that TOC
  QString cdText;          // SPTI, ASPI and AUTO; MCI reads none
  // Set as the ANSI code page before the readers run, so the sheet's text bytes decode under it;
  // the page is put back to 0 when all cases are done.
  int codePage = 1252;
};

QByteArray repeated(char c, int count) {
  return QByteArray(count, c);
}

// Writes every case's image, makes them the drives and checks each one
// through each reader.
void checkThroughEveryReader(const std::vector<ImageCase> &cases) {
  // Holds the bins, the cue sheets and the state file, all removed when the directory goes at the
  // function's end.
  QTemporaryDir dir;
  QTemporaryDir database;  // an empty local database: the lookup finds nothing
  // The state lives inside dir, so every run starts without state left by an earlier one.
  setenv("VARELUNE_CD_STATE", qPrintable(dir.filePath(QStringLiteral("state"))), 1);
  QStringList cues;
  for (const ImageCase &c : cases) {
    const QString bin = QLatin1String(c.name) + QStringLiteral(".bin");
    int frames = 0;
    // At 2352 bytes a frame, {100, 110, 120} makes 330 frames and a bin of 776160 bytes.
    for (int f : c.trackFrames) frames += f;
    ASSERT_TRUE(testing_support::writeFile(dir.filePath(bin), QByteArray(frames * 2352, '\x11')));
    QByteArray cue = c.cue;
    // Only the bin placeholder changes; stray bytes and CR-only line ends reach the file as
    // written.
    cue.replace("@BIN@", bin.toUtf8());
    const QString cuePath = dir.filePath(QLatin1String(c.name) + QStringLiteral(".cue"));
    ASSERT_TRUE(testing_support::writeFile(cuePath, cue));
    cues << cuePath;
  }
  // The paths go in one ':'-separated list; the rescan turns each into a drive, so it has to come
  // after every file is written.
  setenv("VARELUNE_CD_IMAGES", qPrintable(cues.join(u':')), 1);
  cdrom::rescanDriveTable();
  // Nothing from an earlier test may answer for these drives.
  libraryState() = LibraryState{};
  setDiscSource(nullptr);

  const struct {
    const char *name;
    qint32 kind;
  } readers[] = {{"SPTI", SPTI}, {"ASPI", ASPI}, {"MCI", MCI}, {"AUTO", AUTO}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ImageCase &c = cases[i];
    const cdrom::Drive *drive = nullptr;
    for (const cdrom::Drive &d : cdrom::driveTable())
      if (QString::fromStdString(d.device) == cues[qsizetype(i)]) drive = &d;
    ASSERT_NE(drive, nullptr) << c.name;
    const QString letter = QChar::fromLatin1(drive->letter) + u':';
    // Compared after the loop to show that no reader wrote to the sheet.
    const QByteArray cueBefore = testing_support::readFile(cues[qsizetype(i)]);
    setAnsiCodePage(c.codePage);
    for (const auto &reader : readers) {
      SCOPED_TRACE(std::string(c.name) + " " + reader.name);
      // A fresh host per reader, so the reader kind is set before the first call and nothing read
      // carries over to the next reader.
      DiscoraHost host;
      host.put(id::CDDBInterface, DiscoraHost::i4(reader.kind));
      const QString toc = host.call(id::GetMediaTOC, {DiscoraHost::bstr(letter)}).value.bstrVal();
      // For "numbered": 00:01:25 is 75 + 25 = 100 frames, plus the 150 lead-in gives 250; 00:02:60
      // gives 150 + 60 + 150 = 360; the lead-out is 150 + 330 = 480.
      EXPECT_EQ(toc, QLatin1String(c.toc));
      EXPECT_EQ(host.text(id::GetCdText), reader.kind == MCI ? QString() : c.cdText);
      // For "numbered", offsets 150, 250 and 360 are seconds 2, 3 and 4, summing to 09; the disc
      // runs 6 - 2 = 4 whole seconds, giving 0004; three tracks give 03, so 09000403.
      EXPECT_EQ(host.text(id::CalMediaID, {DiscoraHost::bstr(toc)}), QLatin1String(c.discId));
      // A refused sheet has no TOC to look up, so the lookup is skipped.
      if (toc.isEmpty()) continue;
      host.put(id::CDDBFilePath, DiscoraHost::bstr(database.path()));
      host.put(id::QueryLocalDatabase, DiscoraHost::boolean(true));
      // The database directory is empty, so there is no match, yet GetMediaID must still give the
      // TOC's disc id.
      EXPECT_EQ(host.lookup(toc), MATCH_NONE);
      EXPECT_EQ(host.text(id::GetMediaID), QLatin1String(c.discId));
    }
    EXPECT_EQ(testing_support::readFile(cues[qsizetype(i)]), cueBefore) << c.name;
  }
  // Restores the code page, library state, image list and drive table so later tests see none of
  // these images.
  setAnsiCodePage(0);
  libraryState() = LibraryState{};
  unsetenv("VARELUNE_CD_IMAGES");
  cdrom::rescanDriveTable();
  unsetenv("VARELUNE_CD_STATE");
}

TEST(ImageAnswers, CueSheets) {
  // A char array keeps the NUL inside the first title; sizeof minus one drops only the array's
  // closing NUL.
  static const char kNulSheet[] =
      "FILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"One\0CD\"\n"
      "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n";
  // Tracks 2 and 3 sit behind 99-minute pregaps; LAST becomes track 4's pregap, chosen to put the
  // lead-out on, or one frame past, the last MSF address.
  const QByteArray withPregaps =
      "FILE \"@BIN@\" BINARY\n"
      "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:01:00\n"
      "  TRACK 03 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:02:00\n"
      "  TRACK 04 AUDIO\n    PREGAP LAST\n    INDEX 01 00:03:00\n";
  // Works on a copy because replace changes the array in place and withPregaps serves two cases.
  auto pregaps = [&](const char *last) {
    QByteArray cue = withPregaps;
    return cue.replace("LAST", last);
  };
  // For the pregap cases: track 2 lands at 150 + 99 × 4500 + 80 = 445730. A last pregap of
  // 57:53:74 is 260549 frames, so track 4 sits at 150 + 891000 + 260549 + 225 = 1151924 and the
  // lead-out at 1151999, which is 255:59:74; 57:54:00 makes it 1152000, and the sheet must be
  // refused.
  const std::vector<ImageCase> cases = {
      {"numbered",
       "FILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:01:25\n  TRACK 03 AUDIO\n    INDEX 01 00:02:60\n",
       {100, 110, 120},
       "150 250 360 480",
       "09000403",
       {}},
      {"lines ended by CR alone",
       "FILE \"@BIN@\" BINARY\r  TRACK 01 AUDIO\r    INDEX 01 00:00:00\r"
       "  TRACK 02 AUDIO\r    INDEX 01 00:01:25\r  TRACK 03 AUDIO\r    INDEX 01 00:02:60\r",
       {100, 110, 120},
       "150 250 360 480",
       "09000403",
       {}},
      // A skipped number left a descriptor without an address: "150 300 450 0".
      {"numbers skip",
       "FILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 03 AUDIO\n    INDEX 01 00:02:00\n",
       {150, 150},
       "",
       "",
       {}},
      {"first track five",
       "FILE \"@BIN@\" BINARY\n  TRACK 05 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 06 AUDIO\n    INDEX 01 00:01:15\n",
       {90, 95},
       "150 240 335",
       "05000202",
       {}},
      // 198 minutes: past 99, within the byte of an MSF address.
      {"two pregaps of 99 minutes",
       "FILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:01:05\n"
       "  TRACK 03 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:02:10\n",
       {80, 80, 80},
       "150 445730 891310 891390",
       "2d2e6b03",
       {}},
      // The lead-out on 255:59:74, the last address there is.
      {"ends on the last MSF address",
       pregaps("57:53:74"),
       {75, 75, 75, 75},
       "150 445725 891300 1151924 1151999",
       "433bfd04",
       {}},
      {"one frame past the last MSF address", pregaps("57:54:00"), {75, 75, 75, 75}, "", "", {}},
      // Minutes wrapped at 256 and the readers disagreed.
      {"three pregaps of 99 minutes",
       "FILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:01:00\n"
       "  TRACK 03 AUDIO\n    PREGAP 99:00:00\n    INDEX 01 00:02:00\n",
       {75, 75, 76},
       "",
       "",
       {}},
      // The NUL ended the title and moved the rest to track 2.
      {"NUL in a title", QByteArray(kNulSheet, sizeof kNulSheet - 1), {75, 70}, "", "", {}},
  };
  checkThroughEveryReader(cases);
}

TEST(ImageAnswers, CdTextPacks) {
  // Track 6 starts at 00:00:70, 70 frames in, so the TOC is 150, 220 and 150 + 145 = 295, and the
  // titles follow from track 5 with no empty slots for tracks 1 to 4.
  const std::vector<ImageCase> cases = {
      {"first track five",
       "TITLE \"Album\"\nFILE \"@BIN@\" BINARY\n  TRACK 05 AUDIO\n    TITLE \"Five\"\n"
       "    INDEX 01 00:00:00\n  TRACK 06 AUDIO\n    TITLE \"Six\"\n    INDEX 01 00:00:70\n",
       {70, 75},
       "150 220 295",
       "04000102",
       QStringLiteral("|Album||||Five|Six|")},
      // 4,000 bytes need 335 packs where 252 are left: the title loses 83
      // packs, the performer and the track titles stay.
      {"long album title",
       "PERFORMER \"Band\"\nTITLE \"" + repeated('L', 4000) +
           "\"\nFILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"One\"\n"
           "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:00:60\n",
       {60, 65},
       "150 210 275",
       "04000102",
       QStringLiteral("Band|") + QString(3004, u'L') + QStringLiteral("||||One|Two|")},
      {"long title of track 2",
       "PERFORMER \"Band\"\nFILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"First\"\n"
       "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"" +
           repeated('M', 5000) +
           "\"\n    INDEX 01 00:00:50\n  TRACK 03 AUDIO\n    TITLE \"Third\"\n"
           "    INDEX 01 00:01:30\n",
       {50, 55, 45},
       "150 200 255 300",
       "07000203",
       QStringLiteral("Band|||||First|") + QString(3008, u'M') + QStringLiteral("|Third|")},
      // All titles end inside the disc's pack: each still has its track.
      {"titles inside one pack",
       "TITLE \"D\"\nFILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"A\"\n"
       "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"B\"\n    INDEX 01 00:00:40\n"
       "  TRACK 03 AUDIO\n    TITLE \"C\"\n    INDEX 01 00:01:07\n",
       {40, 42, 44},
       "150 190 232 276",
       "07000103",
       QStringLiteral("|D||||A|B|C|")},
  };
  checkThroughEveryReader(cases);
}

TEST(ImageAnswers, CodePages) {
  // Builds a two-track sheet: the disc-level lines, then each title's bytes copied unchanged,
  // track 2 starting at the given time.
  auto twoTitles = [](const QByteArray &disc, const QByteArray &one, const QByteArray &two,
                      const char *second) -> QByteArray {
    return disc + "FILE \"@BIN@\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"" + one +
           "\"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"" + two + "\"\n    INDEX 01 " +
           second + "\n";
  };
  // The titles are raw bytes in the case's code page and the expected text is UTF-8; a byte the
  // page does not map must become the one character written in its place, with every field still
  // on its own track.
  const std::vector<ImageCase> cases = {
      {"1252, a byte outside the page",
       twoTitles({}, "Before \x81 after", "Caf\xE9", "00:00:30"),
       {30, 33},
       "150 180 213",
       "04000002",
       QString::fromUtf8("|||||Before \xEF\xBF\xBD after|Café|"),
       1252},
      {"950, a byte outside the page",
       twoTitles("TITLE \"\xA4\xA4\xA4\"\n", "\xA4\xA4\xA4\xE5", "\xA4\xA4\xFF\xA4\xE5",
                 "00:00:31"),
       {31, 34},
       "150 181 215",
       "04000002",
       QString::fromUtf8("|中\xEF\xBF\xBD||||中文|中\xEF\xBF\xBD文|"),
       950},
      {"1251",
       twoTitles("PERFORMER \"\xCF\xF0\xE8\xE2\xE5\xF2\"\n", "\xCC\xE8\xF0", "", "00:00:32"),
       {32, 35},
       "150 182 217",
       "04000002",
       QString::fromUtf8("Привет|||||Мир||"),
       1251},
      {"932, a byte outside the page",
       twoTitles({}, "\x93\xFA\x96\x7B", "\x82\xA0\xFF\x82\xA2", "00:00:33"),
       {33, 36},
       "150 183 219",
       "04000002",
       QString::fromUtf8("|||||日本|あ\xEF\xBF\xBDい|"),
       932},
  };
  checkThroughEveryReader(cases);
}

}  // namespace
}  // namespace varelune::discora
