// The APE codec wrapper: its refusals touch nothing, its operations run on
// the real codec library with progress, cancel and Complete as designed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

#include "apetestsignals.h"
#include "common/cmacaudiosimple.h"
#include "platform/base/codepage.h"
#include "tests/support/fixtures.h"

using varelune::cMACAudioSimple;
using varelune::MacErrorRecord;
using namespace ape_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class CMacAudioSimpleTest : public ::testing::Test {
 protected:
  // The last error is static and shared by all instances, so it is cleared before each test. Then
  // a tone WAV in format {16, 2, 44100} is written to song.wav, and the shared instance is pointed
  // at it and at a song.ape that does not exist yet.
  void SetUp() override {
    cMACAudioSimple::ClearLastError();
    const PcmFormat format{16, 2, 44100};
    wav = makeWav(format, makePcm(Signal::Tones, format, 100000));
    writeFile(wavPath(), wav);
    mac.setWavFileName(wavPath());
    mac.setApeFileName(apePath());
  }
  QString wavPath() const { return dir.filePath(QStringLiteral("song.wav")); }
  QString apePath() const { return dir.filePath(QStringLiteral("song.ape")); }
  // Hidden files are listed too, so a temporary file left behind by an operation would show up in
  // the comparisons.
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
  // Reads every file of the folder, to show that nothing changed.
  QList<QByteArray> contents() const {
    QList<QByteArray> all;
    for (const QString &f : files()) all.append(readFile(dir.filePath(f)));
    return all;
  }

  QTemporaryDir dir;
  // The WAV bytes as written, kept so a decompressed file can be compared against them byte for
  // byte.
  QByteArray wav;
  cMACAudioSimple mac;
};

TEST_F(CMacAudioSimpleTest, ANewInstanceIsIdleAtLevel2000WithAnEmptyTag) {
  cMACAudioSimple fresh;
  EXPECT_EQ(fresh.CompressionLevel(), 2000);
  EXPECT_FALSE(fresh.Processing());
  EXPECT_EQ(fresh.PercentDone(), 0.0f);
  EXPECT_TRUE(fresh.Title().isEmpty());
  EXPECT_TRUE(fresh.Artist().isEmpty());
  EXPECT_TRUE(fresh.Album().isEmpty());
  EXPECT_TRUE(fresh.Year().isEmpty());
  EXPECT_TRUE(fresh.Comment().isEmpty());
  EXPECT_EQ(fresh.Track(), 0);
  EXPECT_EQ(fresh.Genre(), 0);
  EXPECT_EQ(fresh.MACDLLVersionNumber(), 3990);
}

// Worked widths from the assertions: a 35-character title keeps its first 30, a 6-character year
// keeps 4, and a 40-character comment keeps 29. Surrounding spaces are trimmed.
TEST_F(CMacAudioSimpleTest, TextFieldsAreCutToTheirWidthAndTrimmed) {
  mac.setTitle(QStringLiteral("  Hello  "));
  EXPECT_EQ(mac.Title(), QStringLiteral("Hello"));
  mac.setTitle(QStringLiteral("12345678901234567890123456789012345"));
  EXPECT_EQ(mac.Title(), QStringLiteral("123456789012345678901234567890"));
  mac.setYear(QStringLiteral("200512"));
  EXPECT_EQ(mac.Year(), QStringLiteral("2005"));
  mac.setComment(QString(40, QLatin1Char('c')));
  EXPECT_EQ(mac.Comment(), QString(29, QLatin1Char('c')));
}

TEST_F(CMacAudioSimpleTest, OnlyTheFourLevelsAreAccepted) {
  for (int level : {1000, 2000, 3000, 4000}) {
    mac.setCompressionLevel(level);
    EXPECT_EQ(mac.CompressionLevel(), level);
  }
  // Each rejected level leaves the level at 4000 and records error 1031. The error is cleared
  // first so the check sees only this call's record.
  for (int level : {2500, 5000, 0, -1}) {
    cMACAudioSimple::ClearLastError();
    mac.setCompressionLevel(level);
    EXPECT_EQ(mac.CompressionLevel(), 4000);
    EXPECT_EQ(cMACAudioSimple::LastError().Number, 1031);
    EXPECT_EQ(cMACAudioSimple::LastError().Description,
              QStringLiteral("Incorrect compression level"));
  }
}

TEST_F(CMacAudioSimpleTest, RefusalsGiveTheirCodesTouchNothingAndRaiseNoComplete) {
  QSignalSpy complete(&mac, &cMACAudioSimple::Complete);
  writeFile(dir.filePath(QStringLiteral("taken.ape")), "user's file");
  writeFile(dir.filePath(QStringLiteral("taken.wav")), "user's wav");
  struct Case {
    const char *name;
    const char *ape;
    const char *wav;
    // A member-function pointer lets each row pick Compress, Decompress or Verify and call it on
    // the same instance.
    bool (cMACAudioSimple::*operation)();
    int number;
    const char *description;
  } cases[] = {
      {"compress onto an existing APE", "taken.ape", "song.wav", &cMACAudioSimple::Compress, 58,
       "Output file already exists"},
      {"compress a missing WAV", "new.ape", "missing.wav", &cMACAudioSimple::Compress, 53,
       "Input file not found."},
      {"decompress a missing APE", "missing.ape", "new.wav", &cMACAudioSimple::Decompress, 53,
       "Input file not found."},
      {"decompress onto an existing WAV", "taken.ape", "taken.wav", &cMACAudioSimple::Decompress,
       58, "Output file already exists"},
      {"verify a missing APE", "missing.ape", "song.wav", &cMACAudioSimple::Verify, 53,
       "Input file not found."},
      {"a folder is no file", ".", "song.wav", &cMACAudioSimple::Verify, 53,
       "Input file not found."},
  };
  // Taken before the loop, these snapshots show that no refusal created, removed or rewrote any
  // file in the folder, including the taken.ape and taken.wav written above.
  const QStringList before = files();
  const QList<QByteArray> bytes = contents();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cMACAudioSimple::ClearLastError();
    mac.setApeFileName(dir.filePath(QString::fromLatin1(c.ape)));
    mac.setWavFileName(dir.filePath(QString::fromLatin1(c.wav)));
    EXPECT_FALSE((mac.*c.operation)());
    EXPECT_EQ(cMACAudioSimple::LastError().Number, c.number);
    EXPECT_EQ(cMACAudioSimple::LastError().Description, QString::fromLatin1(c.description));
    EXPECT_TRUE(cMACAudioSimple::LastError().Source.endsWith(QStringLiteral(".cMACAudio")));
  }
  EXPECT_EQ(files(), before);
  EXPECT_EQ(contents(), bytes);
  EXPECT_EQ(complete.count(), 0);
}

// For the program's drivers: an older output is no refusal, and it keeps its
// name byte for byte while the library works; only a whole new file takes
// the name, and a stop or a failure leaves it as it was.
TEST_F(CMacAudioSimpleTest, ReplacingAnOlderOutputKeepsItUntilTheWholeFileTakesItsName) {
  // Runs both directions against all three endings, six runs in all. For compress, the older file
  // sits at song.ape; for decompress, song.ape holds the real compressed file and the older file
  // sits at back.wav.
  enum End { Done, Cancelled, Failed };
  const QByteArray older("the user's older output");
  ASSERT_TRUE(mac.Compress());
  const QByteArray made = readFile(apePath());
  for (const bool compress : {true, false}) {
    for (const End end : {Done, Cancelled, Failed}) {
      SCOPED_TRACE(testing::Message() << (compress ? "compress" : "decompress") << " end " << end);
      cMACAudioSimple::ClearLastError();
      const QString output = compress ? apePath() : dir.filePath(QStringLiteral("back.wav"));
      // Writing made back to song.ape each time also undoes the truncation that a previous Failed
      // run left there.
      writeFile(apePath(), compress ? older : made);
      if (!compress) writeFile(output, older);
      // A damaged input: a WAV file that is none, an APE file cut short.
      if (end == Failed)
        writeFile(compress ? wavPath() : apePath(), compress ? "none" : made.left(900));
      cMACAudioSimple replacing;
      replacing.setWavFileName(compress ? wavPath() : output);
      replacing.setApeFileName(apePath());
      replacing.setReplaceExistingOutput(true);
      // Every Progress callback rereads the output, so olderKept turns false if the older bytes
      // ever leave the output name during the work.
      bool olderKept = true;
      int progress = 0;
      QObject::connect(&replacing, &cMACAudioSimple::Progress, [&](float, bool &bCancel) {
        ++progress;
        olderKept = olderKept && readFile(output) == older;
        if (end == Cancelled) bCancel = true;
      });
      // Only Done returns true; a cancel from the first callback or a damaged input returns false.
      EXPECT_EQ(compress ? replacing.Compress() : replacing.Decompress(), end == Done);
      EXPECT_TRUE(olderKept) << "the older file left its name while the library worked";
      if (end == Done) {
        EXPECT_GE(progress, 2);
      }
      // The output holds older after a stop or failure, made after compress, and the original wav
      // bytes after decompress, a byte-exact round trip.
      EXPECT_EQ(readFile(output), end != Done ? older : compress ? made : wav);
      QStringList expected{QStringLiteral("song.ape"), QStringLiteral("song.wav")};
      if (!compress) expected << QStringLiteral("back.wav");
      expected.sort();
      // The exact listing shows that no temporary or partial file is left beside the output.
      EXPECT_EQ(files(), expected);
      // Restores the WAV that a Failed compress run overwrote with none, so the next run starts
      // from the tone again.
      writeFile(wavPath(), wav);
    }
  }
  // The output is never the input, whatever the holder asked.
  mac.setReplaceExistingOutput(true);
  // With the APE name set to the WAV path, Compress is refused with 58 even though replacing is
  // allowed, and the WAV bytes stay as they were.
  mac.setApeFileName(wavPath());
  EXPECT_FALSE(mac.Compress());
  EXPECT_EQ(cMACAudioSimple::LastError().Number, 58);
  EXPECT_EQ(readFile(wavPath()), wav);
}

// Checks that progress values never fall and end at exactly 1.0, that Processing is true inside
// every callback and false afterwards, and that Complete fires once per finished operation:
// Compress, Verify and Decompress make three.
TEST_F(CMacAudioSimpleTest, CompressDecompressVerifyWithProgressRisingToOne) {
  std::vector<float> seen;
  bool processingSeen = true;
  QObject::connect(&mac, &cMACAudioSimple::Progress, [&](float done, bool &) {
    seen.push_back(done);
    processingSeen = processingSeen && mac.Processing();
  });
  QSignalSpy complete(&mac, &cMACAudioSimple::Complete);
  mac.setCompressionLevel(3000);
  ASSERT_TRUE(mac.Compress());
  EXPECT_FALSE(mac.Processing());
  EXPECT_EQ(mac.PercentDone(), 1.0f);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_TRUE(processingSeen);
  EXPECT_EQ(complete.count(), 1);

  EXPECT_TRUE(mac.Verify());
  mac.setWavFileName(dir.filePath(QStringLiteral("back.wav")));
  ASSERT_TRUE(mac.Decompress());
  EXPECT_EQ(readFile(dir.filePath(QStringLiteral("back.wav"))), wav);
  EXPECT_EQ(complete.count(), 3);
  EXPECT_EQ(cMACAudioSimple::LastError().Number, 0);
}

// Cancelling from the first callback ends Compress after exactly one callback. It leaves no APE
// file, records no error and still emits Complete once.
TEST_F(CMacAudioSimpleTest, ACancelThroughProgressStopsWithNoFileAndNoError) {
  QSignalSpy complete(&mac, &cMACAudioSimple::Complete);
  int calls = 0;
  QObject::connect(&mac, &cMACAudioSimple::Progress, [&](float, bool &bCancel) {
    ++calls;
    bCancel = true;
  });
  const QStringList before = files();
  EXPECT_FALSE(mac.Compress());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(cMACAudioSimple::LastError().Number, 0);
  EXPECT_EQ(complete.count(), 1);
  EXPECT_FALSE(mac.Processing());
}

TEST_F(CMacAudioSimpleTest, CancelAndASecondOperationFromInsideProgress) {
  bool nested = true;
  QObject::connect(&mac, &cMACAudioSimple::Progress, [&](float done, bool &) {
    // The 0.3 threshold lets the compress get under way. The nested Verify is refused with error
    // 1030 while Compress still runs, and then Cancel stops it.
    if (done > 0.3f && mac.Processing()) {
      nested = mac.Verify();  // refused: one operation at a time
      mac.Cancel();
    }
  });
  EXPECT_FALSE(mac.Compress());
  EXPECT_FALSE(nested);
  EXPECT_EQ(cMACAudioSimple::LastError().Number, 1030);
  EXPECT_FALSE(QFile::exists(apePath()));
  // Cancel while idle changes nothing; the next operation runs normally.
  mac.Cancel();
  // Dropping every Progress connection keeps the handler from cancelling the second Compress,
  // which must then finish.
  QObject::disconnect(&mac, &cMACAudioSimple::Progress, nullptr, nullptr);
  EXPECT_TRUE(mac.Compress());
}

TEST_F(CMacAudioSimpleTest, LibraryFailuresAreRecordedWithTheirNumbers) {
  // A file that is not a WAV fails in the library with 5098 and leaves no APE file.
  writeFile(wavPath(), "not a WAV file");
  EXPECT_FALSE(mac.Compress());
  EXPECT_EQ(cMACAudioSimple::LastError().Number, 5098);
  EXPECT_EQ(cMACAudioSimple::LastError().Description, QStringLiteral("Invalid input file"));
  EXPECT_FALSE(QFile::exists(apePath()));

  // In these rows, library codes 1000, 1009 and 7 come back raised by 4096, as 5096, 5105 and
  // 4103, while 5000, 6000 and -1 come back unchanged.
  struct Row {
    int code;
    int number;
    const char *text;
  } rows[] = {{1000, 5096, "I/O read error"}, {1009, 5105, "Invalid checksum"},
              {5000, 5000, "Bad Parameter"},  {6000, 6000, "Too much data for APE Compress"},
              {-1, -1, "Undefined error"},    {7, 4103, "Unrecognised/Unknown error"}};
  for (const Row &r : rows) {
    const MacErrorRecord e = cMACAudioSimple::MacErrorFor(r.code, true);
    EXPECT_EQ(e.Number, r.number) << r.code;
    EXPECT_EQ(e.Description, QString::fromLatin1(r.text)) << r.code;
  }
}

TEST_F(CMacAudioSimpleTest, TagsGoThroughTheLibraryInTheAnsiCodePage) {
  // Code page 950 encodes each of these characters in two bytes, which is what produces the
  // 14-character cut below.
  varelune::setAnsiCodePage(950);
  ASSERT_TRUE(mac.Compress());
  const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
  mac.setTitle(twenty);
  mac.setArtist(QStringLiteral("Abc"));
  mac.setYear(QStringLiteral("2005"));
  mac.setComment(QString(40, QLatin1Char('x')));
  mac.setTrack(9);
  mac.setGenre(17);
  mac.ApplyID3Tag();

  // A second instance reads the tag from the file once given its name, showing that the tag went
  // to disk and not only into fields.
  cMACAudioSimple reader;
  reader.setApeFileName(apePath());
  // 29 bytes of a double-byte code page hold 14 whole characters.
  EXPECT_EQ(reader.Title(), twenty.left(14));
  EXPECT_EQ(reader.Artist(), QStringLiteral("Abc"));
  EXPECT_EQ(reader.Year(), QStringLiteral("2005"));
  EXPECT_EQ(reader.Comment(), QString(28, QLatin1Char('x')));
  EXPECT_EQ(reader.Track(), 9);
  EXPECT_EQ(reader.Genre(), 17);
  EXPECT_TRUE(reader.Verify());

  // RemoveID3Tag leaves the instance's fields as they were. Only setting the file name again
  // rereads the file, which then has no tag and genre 0.
  reader.RemoveID3Tag();
  EXPECT_EQ(reader.Title(), twenty.left(14));  // the record stays as it was
  reader.setApeFileName(apePath());
  EXPECT_TRUE(reader.Title().isEmpty());
  EXPECT_EQ(reader.Genre(), 0);
  varelune::setAnsiCodePage(0);
}

TEST_F(CMacAudioSimpleTest, TagCallsOnAMissingFileRecordNotFound) {
  // ApplyID3Tag, RemoveID3Tag and ShowInfoDialog on a missing file each record 53 and create
  // nothing.
  mac.setApeFileName(dir.filePath(QStringLiteral("missing.ape")));
  for (auto call : {&cMACAudioSimple::ApplyID3Tag, &cMACAudioSimple::RemoveID3Tag}) {
    cMACAudioSimple::ClearLastError();
    (mac.*call)();
    EXPECT_EQ(cMACAudioSimple::LastError().Number, 53);
  }
  cMACAudioSimple::ClearLastError();
  mac.ShowInfoDialog(0);
  EXPECT_EQ(cMACAudioSimple::LastError().Number, 53);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.ape"))));
}

}  // namespace
