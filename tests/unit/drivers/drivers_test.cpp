/*
 * Tests for the conversion drivers. Each driver is run against a RecordingHost, which logs every
 * host call as text and writes real files in a temporary tree. The tests check the order of those
 * calls, which files remain in "/out", and what each row's columns show afterwards. The table test
 * sends every source position into every target through runConversion. The program folder is set
 * to "/prog" so that outside decoder command lines come out the same on every machine.
 */
#include "drivers/conversiondrivers.h"
#include "drivers/conversionrun.h"
#include "platform/shell/commandline.h"

#include "platform/shell/programfolder.h"
#include "tests/support/fixtures.h"
#include "tests/unit/drivers/recordinghost.h"
#include "tests/unit/drivers/testtexts.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace varelune::drivers;
using namespace drivers_test;

namespace {

// Fixture that sets the program folder for each test and resolves relative names such as
// "/out/a.Mp3" through the host's temporary root.
class Drivers : public ::testing::Test {
 protected:
  // Outside decoders are looked up under the program folder, so traces read "/prog/Plugins/...".
  void SetUp() override { varelune::setProgramFolder(q("/prog")); }
  // Clears the program folder again so the setting does not carry into tests that do not use this
  // fixture.
  void TearDown() override { varelune::setProgramFolder(QString()); }
  bool exists(const char *relative) const { return QFileInfo::exists(host.path(q(relative))); }
  QByteArray content(const char *relative) const {
    return testing_support::readFile(host.path(q(relative)));
  }
  // Lists only files, sorted by name, so a temporary WAV left behind appears in the list and the
  // comparison does not depend on directory order.
  QStringList filesIn(const char *relative) const {
    return QDir(host.path(q(relative))).entryList(QDir::Files, QDir::Name);
  }
  RecordingHost host;
};

}  // namespace

// Target 0 is MP3, and OGG to MP3 is encoded straight from each source. With id3 on, each item
// runs in order: set the row's column, encode, write the tag, pump. Genre 17 is what GenreIndex
// gives for the default genre text "Rock". The completion notice is expected exactly once for the
// whole run, not once per item.
TEST_F(Drivers, DirectBranchOrder) {
  host.addSource(q("/in/a.ogg"));
  host.addSource(q("/in/b.ogg"));
  host.id3 = true;
  ConvertFromOgg(host.context());
  EXPECT_EQ(
      host.calls,
      list({"MakeOutputFolder", "BeginConversion", "setSubItem1(0,/out/a.Mp3)",
            "EncodeMp3(/in/a.ogg,/out/a.Mp3)", "WriteID3v1Tag(/out/a.Mp3,T,A,L,2005,C,17)", "pump",
            "setSubItem1(1,/out/b.Mp3)", "EncodeMp3(/in/b.ogg,/out/b.Mp3)",
            "WriteID3v1Tag(/out/b.Mp3,T,A,L,2005,C,17)", "pump", "EndConversion(Completed)"}));
  EXPECT_EQ(host.endNotices(), 1);
  // The host's WriteID3v1Tag appends "TAG" to the file, so the tag really landed on the encoded
  // output.
  EXPECT_TRUE(content("/out/a.Mp3").endsWith("TAG"));
}

// APE cannot be made from OGG directly, so the run has two passes. The first pass decodes every
// item to a WAV, with the stop button enabled only around DecodeToWav. The second pass encodes
// every WAV and records the final name in the row's tag. Because deleteTemp is set, only the APE
// files remain. The row keeps the WAV name in subItem1 and the output name in tag.
TEST_F(Drivers, WavInputBranchOrderAndTemporaryFiles) {
  host.addSource(q("/in/a.ogg"));
  host.addSource(q("/in/b.ogg"));
  host.target = kApe;
  host.deleteTemp = true;
  ConvertFromOgg(host.context());
  EXPECT_EQ(
      host.calls,
      list({"MakeOutputFolder", "BeginConversion", "setSubItem1(0,/out/a.Wav)", "setStopEnabled(1)",
            "DecodeToWav(/in/a.ogg,/out/a.Wav)", "setStopEnabled(0)", "pump",
            "setSubItem1(1,/out/b.Wav)", "setStopEnabled(1)", "DecodeToWav(/in/b.ogg,/out/b.Wav)",
            "setStopEnabled(0)", "pump", "setTag(0,/out/a.Ape)", "EncodeApe(/out/a.Wav,/out/a.Ape)",
            "pump", "setTag(1,/out/b.Ape)", "EncodeApe(/out/b.Wav,/out/b.Ape)", "pump",
            "EndConversion(Completed)"}));
  EXPECT_EQ(filesIn("/out"), list({"a.Ape", "b.Ape"}));
  EXPECT_EQ(host.shown(host.rows[0].subItem1), q("/out/a.Wav"));
  EXPECT_EQ(host.shown(host.rows[0].tag), q("/out/a.Ape"));
}

// A backslash is an ordinary name character here, not a separator, so it survives into the output
// name.
TEST_F(Drivers, BackslashesBelongToTheNames) {
  host.addSource(q("/in/a\\x.wav"));
  host.addSource(q("/in/b\\x.wav"));
  ConvertFromWav(host.context());
  EXPECT_EQ(filesIn("/out"), list({"a\\x.Mp3", "b\\x.Mp3"}));
}

// Without deleteTemp, the temporary WAV made for the WavPack target stays next to the output.
TEST_F(Drivers, TemporaryFilesStayUnlessAsked) {
  host.addSource(q("/in/a.flac"));
  host.target = kWv;
  ConvertFromFlac(host.context());
  EXPECT_EQ(filesIn("/out"), list({"a.Wav", "a.Wv"}));
}

// Per source: how each target is made. One letter per target position:
// d = encoded straight from the source, W = from the temporary WAV, - = the
// temporary WAV is the output, R = refused.
struct SourceCase {
  // Driver index handed to runConversion; the same index is used by sourceFormat and the outside
  // decoder cases.
  int position;
  const char *file;
  // Indexed by target number, from 0 up to and including kWav, so each string has one character
  // per entry of kExtensions.
  const char *targets;
  const char *decodeStep;  // the routine that makes the temporary WAV
};

// For example, "a.ape" has 'W' at position 1, so APE to APE goes through a temporary WAV, and '-'
// at position 14, so the WAV target is the decompressed file itself. The wv, tta and shn rows have
// no direct encodes, since they are only read by outside decoders.
const SourceCase kSources[] = {
    {0, "a.wav", "ddddddddddddddR", ""},
    {1, "a.ape", "dWddddWWWWdddW-", "DecompressApe(/in/a.ape,/out/a.Wav)"},
    {2, "a.mpc", "dWWdddWWWddddW-", "DecodeToWav(/in/a.mpc,/out/a.Wav)"},
    {3, "a.ogg", "dWddddWWWddddW-", "DecodeToWav(/in/a.ogg,/out/a.Wav)"},
    {4, "a.flac", "dWddddWWWddddW-", "DecodeToWav(/in/a.flac,/out/a.Wav)"},
    {5, "a.aac", "dWddddWWWddddW-", "DecodeToWav(/in/a.aac,/out/a.Wav)"},
    {6, "a.wv", "WWWWWWWWWWWWWW-",
     "RunAndWait(/prog/Plugins/wvunpack -y \"/in/a.wv\" \"/out/a.Wav\")"},
    {7, "a.mp3", "dWddddWWWddddW-", "DecodeToWav(/in/a.mp3,/out/a.Wav)"},
    {8, "a.tta", "WWWWWWWWWWWWWW-",
     "RunAndWait(/prog/Plugins/TtaEnc -d \"/in/a.tta\" -o \"/out/a.Wav\")"},
    {9, "a.ofr", "dWddddWWWddddW-", "DecodeToWav(/in/a.ofr,/out/a.Wav)"},
    {10, "a.wma", "dWddddWWWddddW-", "DecodeToWav(/in/a.wma,/out/a.Wav)"},
    {11, "a.shn", "WWWWWWWWWWWWWW-",
     "RunAndWait(/prog/Plugins/Shortn32 -x \"/in/a.shn\" \"/out/a.Wav\")"},
    {13, "a.mp4", "dWddddWWWddddW-", "DecodeToWav(/in/a.mp4,/out/a.Wav)"},
    {14, "a.m4a", "dWddddWWWddddW-", "DecodeToWav(/in/a.m4a,/out/a.Wav)"},
};

// The encoder routine for each target index; targets 5, 10 and 11 all go through EncodeAac.
const char *const kEncoders[] = {"EncodeMp3", "EncodeApe", "EncodeMpc", "EncodeOgg", "EncodeFlac",
                                 "EncodeAac", "EncodeWv",  "EncodeTta", "EncodeOfr", "EncodeWma",
                                 "EncodeAac", "EncodeAac", "EncodeShn", "EncodePac"};
// Output extension for each target index, with the WAV target last.
const char *const kExtensions[] = {".Mp3", ".Ape", ".Mpc", ".Ogg", ".Flac", ".Aac", ".Wv", ".Tta",
                                   ".Ofr", ".Wma", ".Mp4", ".M4a", ".Shn",  ".Pac", ".Wav"};

// Each source and target pair gets a fresh host with deleteTemp on. The trace, made of the pair
// and its full call list, is attached to every failed expectation.
TEST(DriverTable, EverySourceIntoEveryTarget) {
  varelune::setProgramFolder(q("/prog"));
  for (const SourceCase &c : kSources) {
    for (int target = 0; target <= kWav; ++target) {
      RecordingHost host;
      host.addSource(q("/in/") + q(c.file));
      host.target = target;
      host.deleteTemp = true;
      runConversion(c.position, host.context());
      const char kind = c.targets[target];
      const QString trace = QStringLiteral("%1 -> %2: ").arg(q(c.file)).arg(target) +
                            host.calls.join(QLatin1Char(' '));
      const QString output = q("/out/a") + q(kExtensions[target]);
      // "%1" is left open for the encoder's input, which is filled in per kind below; the WAV
      // target has no encode call at all.
      const QString encode =
          target < kWav ? q(kEncoders[target]) + q("(%1,") + output + q(")") : QString();
      EXPECT_EQ(host.calls.first(), q("MakeOutputFolder")) << qPrintable(trace);
      EXPECT_EQ(host.calls.last(),
                kind == 'R' ? q("EndConversion(Failed)") : q("EndConversion(Completed)"))
          << qPrintable(trace);
      // The decode step appears exactly when the target is made from, or is, the temporary WAV.
      EXPECT_EQ(host.calls.contains(q(c.decodeStep)), kind == 'W' || kind == '-')
          << qPrintable(trace);
      switch (kind) {
        case 'd':
          // A direct encode reads the source itself, and the row's subItem1 shows the final
          // output.
          EXPECT_TRUE(host.calls.contains(encode.arg(q("/in/") + q(c.file)))) << qPrintable(trace);
          EXPECT_EQ(host.shown(host.rows[0].subItem1), output);
          break;
        case 'W':
          // A two-pass encode reads the temporary WAV, the final name goes to the tag, and with
          // deleteTemp the WAV is gone afterwards.
          EXPECT_TRUE(host.calls.contains(encode.arg(q("/out/a.Wav")))) << qPrintable(trace);
          EXPECT_EQ(host.shown(host.rows[0].tag), output);
          EXPECT_FALSE(QFileInfo::exists(host.path(q("/out/a.Wav")))) << qPrintable(trace);
          break;
        case '-':
          // No encoder runs; the decoded WAV is kept as the result.
          EXPECT_EQ(host.calls.filter(q("Encode")).size(), 0) << qPrintable(trace);
          EXPECT_TRUE(QFileInfo::exists(host.path(q("/out/a.Wav")))) << qPrintable(trace);
          break;
        case 'R':
          // WAV to WAV is refused right after BeginConversion, before any row is touched, with a
          // single notice and a failed end.
          EXPECT_EQ(host.calls,
                    list({"MakeOutputFolder", "BeginConversion", "EndConversion(Failed)"}));
          EXPECT_EQ(host.notices, QStringList{q("Wav TO Wav 是同一種格式，無法相互轉換。")});
          break;
      }
      // No branch ever removes the source file.
      EXPECT_TRUE(QFileInfo::exists(host.path(q("/in/") + q(c.file)))) << qPrintable(trace);
      if (kind != 'R') {
        EXPECT_TRUE(QFileInfo::exists(host.path(output))) << qPrintable(trace);
      }
      // Whatever the branch, no failure notice from testtexts may appear.
      EXPECT_EQ(host.notices.filter(kFailure).size(), 0) << qPrintable(trace);
    }
  }
  varelune::setProgramFolder(QString());
}

// WavPack sources are decoded by an outside program through RunAndWait, which is not bracketed by
// setStopEnabled the way DecodeToWav is. With deleteTemp set, the temporaries are deleted after
// the second pass, and each deletion is followed by its own pump.
TEST_F(Drivers, OutsideDecodedSecondStageOrder) {
  host.addSource(q("/in/a.wv"));
  host.addSource(q("/in/b.wv"));
  host.target = kMp3;
  host.deleteTemp = true;
  ConvertFromWv(host.context());
  EXPECT_EQ(host.calls,
            list({"MakeOutputFolder", "BeginConversion", "setSubItem1(0,/out/a.Wav)",
                  "RunAndWait(/prog/Plugins/wvunpack -y \"/in/a.wv\" \"/out/a.Wav\")", "pump",
                  "setSubItem1(1,/out/b.Wav)",
                  "RunAndWait(/prog/Plugins/wvunpack -y \"/in/b.wv\" \"/out/b.Wav\")", "pump",
                  "setTag(0,/out/a.Mp3)", "EncodeMp3(/out/a.Wav,/out/a.Mp3)", "pump",
                  "setTag(1,/out/b.Mp3)", "EncodeMp3(/out/b.Wav,/out/b.Mp3)", "pump",
                  // the deletions, one pump each
                  "pump", "pump", "EndConversion(Completed)"}));
  EXPECT_EQ(filesIn("/out"), list({"a.Mp3", "b.Mp3"}));
}

// For each outside decoder, exactly one RunAndWait is recorded: the program under "/prog/Plugins",
// its switch, and both paths quoted. The output takes ".Wav" whatever the case of the source's
// extension, as "song.TTA" shows. Position 12 is checked only for its command line, since the host
// fails any lpac run.
TEST_F(Drivers, OutsideDecoderCommandLines) {
  struct Case {
    int position;
    const char *file, *line;
  } cases[] = {
      {6, "/in/song.wv", "/prog/Plugins/wvunpack -y \"/in/song.wv\" \"/out/song.Wav\""},
      {8, "/in/song.TTA", "/prog/Plugins/TtaEnc -d \"/in/song.TTA\" -o \"/out/song.Wav\""},
      {11, "/in/song.Shn", "/prog/Plugins/Shortn32 -x \"/in/song.Shn\" \"/out/song.Wav\""},
      {12, "/in/song.pac", "/prog/Plugins/lpac -x \"/in/song.pac\" \"/out/song.Wav\""},
  };
  for (const Case &c : cases) {
    RecordingHost host;
    host.addSource(q(c.file));
    host.target = kWav;
    runConversion(c.position, host.context());
    EXPECT_EQ(host.calls.filter(q("RunAndWait")), QStringList{q("RunAndWait(%1)").arg(q(c.line))});
  }
}

// A trailing separator on the output folder does not double the "/" in the output path.
TEST_F(Drivers, OutputFolderWithTrailingSeparatorOrEmpty) {
  host.addSource(q("/in/a.wv"));
  host.outputFolder = host.path(q("/out/"));
  host.target = kWav;
  ConvertFromWv(host.context());
  EXPECT_EQ(host.shown(host.rows[0].subItem1), q("/out/a.Wav"));

  RecordingHost empty;
  empty.addSource(q("/in/a.ogg"));
  empty.outputFolder = QString();
  empty.target = kMp3;
  ConvertFromOgg(empty.context());
  // With an empty output folder the output name is "/a.Mp3", which lies outside the host's root,
  // so the raw row text is compared rather than the shown form.
  EXPECT_EQ(empty.rows[0].subItem1, q("/a.Mp3"));
}

// DecompressApe gets the stop button enabled around it, just as DecodeToWav does.
TEST_F(Drivers, ApeSourceStopButtonAroundDecompress) {
  host.addSource(q("/in/a.ape"));
  host.target = kWma;
  host.deleteTemp = true;
  ConvertFromApe(host.context());
  EXPECT_EQ(host.calls,
            list({"MakeOutputFolder", "BeginConversion", "setSubItem1(0,/out/a.Wav)",
                  "setStopEnabled(1)", "DecompressApe(/in/a.ape,/out/a.Wav)", "setStopEnabled(0)",
                  "pump", "setTag(0,/out/a.Wma)", "EncodeWma(/out/a.Wav,/out/a.Wma)", "pump",
                  "EndConversion(Completed)"}));
  EXPECT_EQ(filesIn("/out"), list({"a.Wma"}));
}

TEST_F(Drivers, ApeSourceWavTargetReplacesAnOlderWav) {
  host.addSource(q("/in/a.ape"));
  QDir().mkpath(host.path(q("/out")));
  testing_support::writeFile(host.path(q("/out/a.Wav")), "older");
  host.target = kWav;
  host.deleteTemp = true;
  ConvertFromApe(host.context());
  // The host writes "DecompressApe<-" at the start of its output, so the older file was replaced
  // by the routine's result.
  EXPECT_TRUE(content("/out/a.Wav").startsWith("DecompressApe<-"));
  EXPECT_EQ(host.calls.last(), q("EndConversion(Completed)"));
}

TEST_F(Drivers, ApeTargetReplacesAnOlderOutput) {
  host.addSource(q("/in/Song.wav"));
  QDir().mkpath(host.path(q("/out")));
  testing_support::writeFile(host.path(q("/out/Song.Ape")), "older");
  host.target = kApe;
  ConvertFromWav(host.context());
  // Likewise, EncodeApe's output replaced the older APE instead of being numbered beside it.
  EXPECT_TRUE(content("/out/Song.Ape").startsWith("EncodeApe<-"));
  EXPECT_EQ(host.calls.last(), q("EndConversion(Completed)"));
}

TEST_F(Drivers, AnApeWriterThatMakesNothingLeavesTheOlderOutput) {
  // The older file stays under its name while the writer works, which
  // replaces it only with a whole file: when the writer makes nothing (a
  // failure, a stop) it is as it was, and nothing else is there.
  struct Case {
    // routine is both put on the host's failing list and counted in the calls afterwards.
    const char *source, *older, *routine;
    int target;
    bool stop;
  };
  const Case cases[] = {
      {"/in/Song.wav", "/out/Song.Ape", "EncodeApe", kApe, false},
      {"/in/Song.wav", "/out/Song.Ape", "EncodeApe", kApe, true},
      {"/in/Song.ape", "/out/Song.Wav", "DecompressApe", kWav, false},
  };
  for (const Case &c : cases) {
    RecordingHost run;
    run.addSource(q(c.source));
    QDir().mkpath(run.path(q("/out")));
    testing_support::writeFile(run.path(q(c.older)), "older");
    run.target = c.target;
    run.failing << q(c.routine);
    // Presses stop right after the failing routine returns, while the run is still in progress.
    if (c.stop) run.afterRoutine = [&run](const QString &, const QString &) { run.pressStop(); };
    if (c.target == kApe)
      ConvertFromWav(run.context());
    else
      ConvertFromApe(run.context());
    EXPECT_EQ(testing_support::readFile(run.path(q(c.older))), QByteArray("older")) << c.routine;
    // Hidden entries are listed too, so no partial or temporary file of the writer can hide in the
    // folder.
    EXPECT_EQ(QDir(run.path(q("/out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(q(c.older)).fileName()})
        << c.routine;
    // The failed writer is called once and not retried.
    EXPECT_EQ(run.calls.filter(q(c.routine)).size(), 1) << c.routine;
  }
}

TEST_F(Drivers, AFailedEncodeNeverRemovesTheFileThatWasThere) {
  // Writers leave nothing of their own when they fail, so whatever is at
  // the output's name afterwards is the user's older file.
  host.addSource(q("/in/a.wav"));
  QDir().mkpath(host.path(q("/out")));
  testing_support::writeFile(host.path(q("/out/a.Ogg")), "older");
  host.target = kOgg;
  // The encoder fails without writing, leaving the older "a.Ogg" as the only thing at that name.
  host.failing << q("EncodeOgg");
  ConvertFromWav(host.context());
  EXPECT_EQ(content("/out/a.Ogg"), QByteArray("older"));
  EXPECT_EQ(host.calls.last(), q("EndConversion(Failed)"));
}

// One host is reused across four targets, with calls cleared before each run. A WAV source is
// always encoded directly, so the source survives even with deleteTemp set, and the row's tag
// stays empty because there is no second pass.
TEST_F(Drivers, WavSourceKeepsTheUsersFiles) {
  host.addSource(q("/in/a.wav"));
  for (int target : {kWv, kTta, kApe, kMp3}) {
    host.target = target;
    host.deleteTemp = true;
    host.calls.clear();
    ConvertFromWav(host.context());
    EXPECT_TRUE(exists("/in/a.wav"));
    EXPECT_EQ(host.calls.filter(q("Encode")).size(), 1);
    EXPECT_TRUE(host.calls.filter(q("Encode")).first().contains(q("(/in/a.wav,")));
    EXPECT_EQ(host.rows[0].tag, QString());
  }
}

// With no rows the run only brackets itself, and no pump happens at all.
TEST_F(Drivers, EmptyListAndNoTarget) {
  ConvertFromFlac(host.context());
  EXPECT_EQ(host.calls, list({"MakeOutputFolder", "BeginConversion", "EndConversion(Completed)"}));

  RecordingHost none;
  none.addSource(q("/in/a.flac"));
  // A target number that matches no format still pumps once for the row, but it encodes nothing
  // and leaves the row's subItem1 as the file name.
  none.target = -1;
  ConvertFromFlac(none.context());
  EXPECT_EQ(none.calls,
            list({"MakeOutputFolder", "BeginConversion", "pump", "EndConversion(Completed)"}));
  EXPECT_EQ(none.rows[0].subItem1, q("a.flac"));
}

TEST_F(Drivers, DecoderArgumentsKeepEachPathWhole) {
  // Position 8 is TTA; the path with spaces and quotes stays a single argument.
  const varelune::CommandLine tta =
      decoderCommandLine(*sourceFormat(8), q("/in/a b \"c\".tta"), q("/out/a b.Wav"));
  EXPECT_EQ(tta.program(), q("/prog/Plugins/TtaEnc"));
  EXPECT_EQ(tta.arguments(), list({"-d", "/in/a b \"c\".tta", "-o", "/out/a b.Wav"}));
  // A relative output folder that begins with "-" is not read as a switch.
  const varelune::CommandLine wv =
      decoderCommandLine(*sourceFormat(6), q("/in/a.wv"), q("-o/a.Wav"));
  // The relative output "-o/a.Wav" is prefixed with "./", so wvunpack cannot read it as a switch.
  EXPECT_EQ(wv.arguments(), list({"-y", "/in/a.wv", "./-o/a.Wav"}));
}
