/*
 * Checks the conversion drivers against a RecordingHost that logs the routines they call, the
 * notices they show and the files they leave under a scratch root reached through host.path. Each
 * test fills the host's source rows and picks a target and options. It may hook afterRoutine or
 * onPump to press Stop, or to start a nested run, at a chosen moment. It then runs one driver and
 * compares the logged calls, the notices, the end state, the made count and the folder contents.
 * The fixture sets the program folder before each test and clears it after, so no test leaves it
 * set for the next.
 */
#include "drivers/conversiondrivers.h"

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

// Gives each test one host, plus helpers that read the host's scratch files by the same relative
// paths the drivers are given.
class Safety : public ::testing::Test {
 protected:
  // A fixed program folder for every test; TearDown sets it back to an empty string so tests
  // elsewhere start with it unset.
  void SetUp() override { varelune::setProgramFolder(q("/prog")); }
  void TearDown() override { varelune::setProgramFolder(QString()); }
  QByteArray content(const QString &relative) const {
    // Reads a file under the host's scratch root; for example content(q("/out/x.Ogg")) reads the
    // output made from /in/x.mp3.
    return testing_support::readFile(host.path(relative));
  }
  QStringList filesIn(const char *relative) const {
    // Lists regular files only, sorted by name, so tests can compare the whole listing in order; a
    // folder that was never made gives an empty list, which tests use to assert that nothing was
    // written.
    return QDir(host.path(q(relative))).entryList(QDir::Files, QDir::Name);
  }
  // QStringList::filter matches substrings, case-sensitively, so every logged call containing
  // Encode counts, such as EncodeMp3 or EncodeOgg.
  int encodes() const { return static_cast<int>(host.calls.filter(q("Encode")).size()); }
  // Used by single-scenario tests; table-driven tests make a local host per case, so one case's
  // files and calls can't leak into the next.
  RecordingHost host;
};

}  // namespace

// ---- Stop ------------------------------------------------------------------

TEST_F(Safety, StopDuringADirectEncodeFinishesTheItemOnly) {
  // Four sources, so a stop on the second leaves two rows never begun.
  for (const char *name : {"a", "b", "c", "d"}) host.addSource(q("/in/%1.ogg").arg(q(name)));
  // Tagging on, so the test can see whether the tag step of the item that was running when Stop
  // came still happens.
  host.id3 = true;
  host.afterRoutine = [this](const QString &routine, const QString &input) {
    // The hook runs once b's MP3 encode has returned, so b's file is complete when Stop is
    // pressed.
    if (routine == q("EncodeMp3") && input == q("/in/b.ogg")) host.pressStop();
  };
  ConvertFromOgg(host.context());
  // indexOf gives -1 when no stop was logged; the ASSERT then ends the test before mid() is called
  // with a bad start.
  const int stop = static_cast<int>(host.calls.indexOf(q("stop")));
  ASSERT_GT(stop, 0);
  // An MP3 whole before the stop came still gets its tag; nothing after it
  // but the end, which tells of the stop and of the two files, no success.
  EXPECT_EQ(host.calls.mid(stop),
            list({"stop", "WriteID3v1Tag(/out/b.Mp3,T,A,L,2005,C,17)", "EndConversion(Stopped)"}));
  // Only a and b were encoded; c and d never started, and the made count agrees with two.
  EXPECT_EQ(encodes(), 2);
  EXPECT_EQ(host.endNotices(), 0);
  EXPECT_EQ(host.lastMade, 2);
  // A stop is not a failure, so no failure notice is shown.
  EXPECT_EQ(host.notices.filter(kFailure).size(), 0);
}

TEST_F(Safety, StopDuringAWavInputEncodeDeletesThatItemsWavOnly) {
  host.target = kMpc;  // MPC to MPC goes through the temporary WAV
  for (const char *name : {"a", "b", "c", "d"}) host.addSource(q("/in/%1.mpc").arg(q(name)));
  // Temporary deletion is on, yet c and d keep their WAVs below: only the item whose encode was
  // running when Stop came has its WAV removed.
  host.deleteTemp = true;
  host.afterRoutine = [this](const QString &routine, const QString &input) {
    // The encode's input is the temporary /out/b.Wav rather than the source, because this road
    // decodes every item before encoding.
    if (routine == q("EncodeMpc") && input == q("/out/b.Wav")) host.pressStop();
  };
  ConvertFromMpc(host.context());
  EXPECT_EQ(encodes(), 2);
  EXPECT_EQ(host.calls.last(), q("EndConversion(Stopped)"));
  EXPECT_EQ(host.endNotices(), 0);
  EXPECT_EQ(host.lastMade, 2);
  // The rows never reached keep their WAV files, as designed.
  EXPECT_EQ(filesIn("/out"), list({"a.Mpc", "b.Mpc", "c.Wav", "d.Wav"}));
}

// Here every source is decoded to a WAV before the encode stage; unlike the MPC case above, a stop
// after b's encode must still remove the WAVs of c, d and e, leaving only a.Ogg and b.Ogg.
TEST_F(Safety, StopInTheSecondStageStillDeletesEveryWav) {
  for (const char *name : {"a", "b", "c", "d", "e"}) host.addSource(q("/in/%1.wv").arg(q(name)));
  host.target = kOgg;
  host.deleteTemp = true;
  host.afterRoutine = [this](const QString &routine, const QString &input) {
    if (routine == q("EncodeOgg") && input == q("/out/b.Wav")) host.pressStop();
  };
  ConvertFromWv(host.context());
  EXPECT_EQ(encodes(), 2);
  EXPECT_EQ(filesIn("/out"), list({"a.Ogg", "b.Ogg"}));
  EXPECT_EQ(host.calls.last(), q("EndConversion(Stopped)"));
  EXPECT_EQ(host.endNotices(), 0);
  EXPECT_EQ(host.lastMade, 2);
}

TEST_F(Safety, AFailedOutsideDecoderCountsWhenTheRunIsStoppedLater) {
  host.addSource(q("/in/a.wv"));
  // Empty content makes b's outside decoder fail.
  host.addSource(q("/in/b.wv"), QByteArray());  // its decoder fails
  host.addSource(q("/in/c.wv"));
  host.target = kOgg;
  host.afterRoutine = [this](const QString &routine, const QString &input) {
    // Stop comes after c's encode, so a and c are made.
    if (routine == q("EncodeOgg") && input == q("/out/c.Wav")) host.pressStop();
  };
  ConvertFromWv(host.context());
  // b's failure still counts in the notices after the stop, but the run ends Stopped, not Failed,
  // and shows no closing notice.
  EXPECT_EQ(host.lastEnd, RunEnd::Stopped);
  EXPECT_EQ(host.endNotices(), 0);
  EXPECT_EQ(host.lastMade, 2);
  EXPECT_EQ(host.notices.filter(kFailure).size(), 1);
}

TEST_F(Safety, StopDuringAnOutsideDecoderStartsNothingAfterIt) {
  for (const char *name : {"a", "b", "c"}) host.addSource(q("/in/%1.wv").arg(q(name)));
  host.target = kOgg;
  host.deleteTemp = true;
  host.afterRoutine = [this](const QString &routine, const QString &input) {
    // Stop is pressed when a's outside decoder returns.
    if (routine == q("RunAndWait") && input == q("/in/a.wv")) host.pressStop();
  };
  ConvertFromWv(host.context());
  // The decoder ran once: neither b nor c was decoded, nothing was encoded, /out ends empty and
  // the stop is not reported as a failure.
  EXPECT_EQ(host.calls.filter(q("RunAndWait")).size(), 1);
  EXPECT_EQ(encodes(), 0);
  EXPECT_EQ(filesIn("/out"), QStringList());
  EXPECT_EQ(host.calls.last(), q("EndConversion(Stopped)"));
  EXPECT_EQ(host.endNotices(), 0);
  EXPECT_EQ(host.lastMade, 0);
  EXPECT_EQ(host.notices.filter(kFailure).size(), 0);
}

TEST_F(Safety, StopAtAPumpStepEndsBeforeTheNextItem) {
  for (const char *name : {"a", "b", "c"}) host.addSource(q("/in/%1.mp3").arg(q(name)));
  host.target = kFlac;
  int pumps = 0;
  host.onPump = [&] {
    // The first pump comes only after a's encode, as the single encode counted below shows, so the
    // run must end before b.
    if (++pumps == 1) host.pressStop();
  };
  ConvertFromMp3(host.context());
  EXPECT_EQ(encodes(), 1);
  EXPECT_EQ(host.calls.last(), q("EndConversion(Stopped)"));
}

TEST_F(Safety, AStartWhileARunPumpsIsIgnored) {
  host.addSource(q("/in/a.ogg"));
  host.addSource(q("/in/b.ogg"));
  int nested = 0;
  host.onPump = [&] {
    // nested++ == 0 tries the nested start only on the first pump, so the test cannot recurse
    // endlessly if the nested call were accepted.
    if (nested++ == 0) runConversion(3, host.context());
  };
  ConvertFromOgg(host.context());
  // One MakeOutputFolder and one Completed end show the nested runConversion was ignored while the
  // outer run was busy.
  EXPECT_EQ(host.calls.count(q("MakeOutputFolder")), 1);
  EXPECT_EQ(host.calls.count(q("EndConversion(Completed)")), 1);
  // And a later run starts again.
  host.calls.clear();
  ConvertFromOgg(host.context());
  EXPECT_EQ(host.calls.count(q("MakeOutputFolder")), 1);
}

// ---- Source files are never written over or deleted ----------------------

TEST_F(Safety, SameFormatIntoTheSourceFolderFailsAndKeepsTheSource) {
  // Each case puts a source already named with the target's capitalised extension into the output
  // folder itself, so the output path would be the source's own path; the case holds the source
  // number passed to runConversion, the target and the file.
  struct Case {
    int source, target;
    const char *file;
  } cases[] = {
      {3, kOgg, "/in/Song.Ogg"}, {4, kFlac, "/in/Song.Flac"}, {7, kMp3, "/in/Song.Mp3"},
      {2, kMpc, "/in/Song.Mpc"}, {1, kApe, "/in/Song.Ape"},   {10, kWma, "/in/Song.Wma"},
      {6, kWv, "/in/Song.Wv"},   {8, kTta, "/in/Song.Tta"},   {14, kM4a, "/in/Song.M4a"},
  };
  for (const Case &c : cases) {
    // A fresh host per case keeps each case's files and calls apart.
    RecordingHost host;
    host.addSource(q(c.file), "the user's own");
    host.addSource(q("/in/Other.x"), "x");  // a second row that converts
    // pop_back removes the row just added, so only the Song row is converted.
    host.rows.pop_back();
    host.outputFolder = host.path(q("/in"));
    host.target = c.target;
    host.deleteTemp = true;
    // The run must keep the source's bytes, show exactly one failure notice, end Failed and show
    // no closing notice.
    runConversion(c.source, host.context());
    EXPECT_EQ(testing_support::readFile(host.path(q(c.file))), QByteArray("the user's own"))
        << c.file;
    EXPECT_EQ(host.notices.filter(kFailure).size(), 1) << c.file;
    EXPECT_EQ(host.calls.last(), q("EndConversion(Failed)")) << c.file;
    EXPECT_EQ(host.endNotices(), 0) << c.file;
  }
}

TEST_F(Safety, MixedCaseExtensionIsReplacedToo) {
  // Song.oGg differs from the output name Song.Ogg only in case; the output is still written
  // beside it, which needs a file system that tells case apart.
  host.addSource(q("/in/Song.oGg"), "the user's own");
  host.outputFolder = host.path(q("/in"));
  // The same host is reused for four targets, so the outputs pile up and the final listing holds
  // each output beside the untouched source.
  for (int target : {kMp3, kOgg, kApe, kWv}) {
    host.target = target;
    host.deleteTemp = true;
    ConvertFromOgg(host.context());
    EXPECT_EQ(content(q("/in/Song.oGg")), QByteArray("the user's own"));
  }
  EXPECT_EQ(filesIn("/in"), list({"Song.Ape", "Song.Mp3", "Song.Ogg", "Song.Wv", "Song.oGg"}));
  EXPECT_EQ(host.notices.filter(kFailure).size(), 0);
}

TEST_F(Safety, MixedCaseOutsideDecodedSourceIsNotDecodedOntoItself) {
  // The outside decoder's temporary WAV and the APE output must both be kept apart from the
  // source; with deletion on, only the source and a.Ape remain.
  host.addSource(q("/in/a.wV"), "the user's own");
  host.outputFolder = host.path(q("/in"));
  host.target = kApe;
  host.deleteTemp = true;
  ConvertFromWv(host.context());
  EXPECT_EQ(content(q("/in/a.wV")), QByteArray("the user's own"));
  EXPECT_EQ(filesIn("/in"), list({"a.Ape", "a.wV"}));
}

// A WAV the user already keeps at /out/Song.Wav must survive. The temporary WAV then takes Song
// (2).Wav, which the row's subItem1 shows, and it is deleted after the encode. The output still
// uses Song's name, so the folder ends with two files: the user's WAV and the output.
TEST_F(Safety, TheUsersOwnWavInTheOutputFolderIsKept) {
  struct Case {
    int source, target;
    const char *file;
  } cases[] = {{3, kApe, "/in/Song.ogg"},
               {6, kMp3, "/in/Song.wv"},
               {1, kTta, "/in/Song.ape"},
               {11, kFlac, "/in/Song.shn"}};
  for (const Case &c : cases) {
    RecordingHost host;
    host.addSource(q(c.file));
    QDir().mkpath(host.path(q("/out")));
    testing_support::writeFile(host.path(q("/out/Song.Wav")), "the user's own");
    host.target = c.target;
    host.deleteTemp = true;
    runConversion(c.source, host.context());
    EXPECT_EQ(testing_support::readFile(host.path(q("/out/Song.Wav"))),
              QByteArray("the user's own"))
        << c.file;
    // The temporary file took another name and is gone; the output keeps the source's name.
    EXPECT_EQ(host.shown(host.rows[0].subItem1), q("/out/Song (2).Wav")) << c.file;
    EXPECT_FALSE(QFileInfo::exists(host.path(q("/out/Song (2).Wav")))) << c.file;
    EXPECT_EQ(QDir(host.path(q("/out"))).entryList(QDir::Files).size(), 2) << c.file;
    EXPECT_EQ(host.calls.last(), q("EndConversion(Completed)")) << c.file;
  }
}

// With the WAV target the decode writes the final output, so an older Song.Wav is replaced; the
// prefix shows the file now holds what the host's DecodeToWav wrote.
TEST_F(Safety, TheWavTargetReplacesAnOlderWavAsItAlwaysDid) {
  host.addSource(q("/in/Song.flac"));
  QDir().mkpath(host.path(q("/out")));
  testing_support::writeFile(host.path(q("/out/Song.Wav")), "older");
  host.target = kWav;
  ConvertFromFlac(host.context());
  EXPECT_TRUE(content(q("/out/Song.Wav")).startsWith("DecodeToWav<-"));
}

TEST_F(Safety, SameNamesFromTwoFoldersGetTheirOwnOutputs) {
  // Two sources named x.flac in different folders, run once for MP3 and once for APE; the second
  // output must take x (2) instead of replacing the first.
  for (int target : {kMp3, kApe}) {
    RecordingHost host;
    host.addSource(q("/a/x.flac"), "first");
    host.addSource(q("/b/x.flac"), "second");
    host.target = target;
    runConversion(4, host.context());
    const QString ext = target == kMp3 ? q(".Mp3") : q(".Ape");
    EXPECT_TRUE(testing_support::readFile(host.path(q("/out/x") + ext)).contains("first"));
    EXPECT_TRUE(testing_support::readFile(host.path(q("/out/x (2)") + ext)).contains("second"));
  }
}

// Both sources are decoded to WAVs first, so the temporary WAVs need distinct names too; otherwise
// the second decode would replace the first WAV and both outputs would hold the second source.
TEST_F(Safety, SameNamesInTheSecondStageToo) {
  host.addSource(q("/a/x.tta"), "first");
  host.addSource(q("/b/x.tta"), "second");
  host.target = kFlac;
  host.deleteTemp = true;
  ConvertFromTta(host.context());
  EXPECT_EQ(filesIn("/out"), list({"x (2).Flac", "x.Flac"}));
  EXPECT_TRUE(content(q("/out/x (2).Flac")).contains("second"));
}

// Unlike the user's WAV above, an output name taken by a file from before the run is overwritten,
// not renamed.
TEST_F(Safety, FilesFromBeforeTheRunAreOverwrittenByOutputs) {
  host.addSource(q("/in/x.mp3"), "new");
  QDir().mkpath(host.path(q("/out")));
  testing_support::writeFile(host.path(q("/out/x.Ogg")), "older");
  host.target = kOgg;
  ConvertFromMp3(host.context());
  EXPECT_EQ(filesIn("/out"), list({"x.Ogg"}));
  EXPECT_TRUE(content(q("/out/x.Ogg")).contains("new"));
}

// ---- Failures and notices -------------------------------------------------

TEST_F(Safety, AFailedFileShowsOneNoticeAndTheRunGoesOn) {
  // With failWithOwnNotice set, the single notice is the read-failure text given in the table;
  // otherwise it is the failure notice built by failureFor, naming gone.aac.
  struct Case {
    bool ownNotice;
    QString expected;
  } cases[] = {{true, q("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...")},
               // The driver's own notice names the file that failed.
               {false, failureFor("gone.aac")}};
  for (const Case &c : cases) {
    RecordingHost host;
    host.addSource(q("/in/a.aac"));
    // A row with no file behind it, between two good ones.
    host.addRowWithoutFile(q("/in/gone.aac"));
    host.addSource(q("/in/c.aac"));
    host.failWithOwnNotice = c.ownNotice;
    host.target = kMp3;
    ConvertFromAac(host.context());
    // Exactly one notice in each case, so the missing row's failure is not reported twice.
    EXPECT_EQ(host.notices, QStringList{c.expected});
    // An encode is called for all three rows, the missing one included; it leaves no file, so only
    // a.Mp3 and c.Mp3 exist and the run ends Failed.
    EXPECT_EQ(host.calls.filter(q("EncodeMp3")).size(), 3);
    EXPECT_EQ(host.calls.last(), q("EndConversion(Failed)"));
    EXPECT_EQ(QDir(host.path(q("/out"))).entryList(QDir::Files), list({"a.Mp3", "c.Mp3"}));
  }
}

// Each item tells the routines its source and target before they run, on
// every road: the limits are checked against that target and the notices
// name that source.
TEST_F(Safety, EveryItemNamesItsSourceAndTargetToTheRoutines) {
  // items lists what the routines were told, as the source's file name and the target; the direct
  // road names each source once, and the two-stage roads name a and then b once for each stage.
  struct Case {
    int source;
    const char *file;
    int target;
    QStringList items;
  } cases[] = {
      {0, "/in/a.wav", kTta, {q("a.wav TTA"), q("b.wav TTA")}},
      {4, "/in/a.flac", kWv, {q("a.flac WV"), q("b.flac WV"), q("a.flac WV"), q("b.flac WV")}},
      {6, "/in/a.wv", kMp3, {q("a.wv MP3"), q("b.wv MP3"), q("a.wv MP3"), q("b.wv MP3")}},
  };
  for (const Case &c : cases) {
    RecordingHost host;
    const QString first = q(c.file);
    host.addSource(first);
    // QString(first) copies first before replace changes it in place, so /in/a.wv becomes /in/b.wv
    // while first stays /in/a.wv.
    host.addSource(QString(first).replace(q("/a."), q("/b.")));
    host.target = c.target;
    runConversion(c.source, host.context());
    EXPECT_EQ(host.items, c.items) << c.file;
  }
}

TEST_F(Safety, AnEmptyOutputIsAFailureAndIsRemoved) {
  host.addSource(q("/in/a.wav"));
  // EncodeWv is made to leave an empty output file, which must count as a failed item with a
  // notice naming a.wav; the empty file is removed and the run ends Failed.
  host.leavesEmptyOutput << q("EncodeWv");
  host.target = kWv;
  ConvertFromWav(host.context());
  EXPECT_EQ(host.notices, QStringList{failureFor("a.wav")});
  EXPECT_EQ(filesIn("/out"), QStringList());
  EXPECT_EQ(host.calls.last(), q("EndConversion(Failed)"));
}

TEST_F(Safety, AFailedDecodeIsNotEncoded) {
  host.addSource(q("/in/a.ogg"));
  host.addSource(q("/in/b.ogg"));
  // Every decode fails, so nothing may be encoded and /out stays empty.
  host.failing << q("DecodeToWav");
  host.target = kTta;
  ConvertFromOgg(host.context());
  EXPECT_EQ(encodes(), 0);
  // One notice per failed item.
  EXPECT_EQ(host.notices.size(), 2);
  EXPECT_EQ(host.notices.filter(kFailure).size(), 0);  // DecodeToWav said why
  EXPECT_EQ(filesIn("/out"), QStringList());
}

// Both the decode and the MP3 encode fail, so no road can make any of these targets.
TEST_F(Safety, OfrAndPacSourcesFailAndTouchNothing) {
  struct Case {
    int source;
    const char *file;
    int target;
  } cases[] = {{9, "/in/a.ofr", kMp3},
               {9, "/in/a.ofr", kApe},
               {9, "/in/a.ofr", kWav},
               {12, "/in/a.pac", kMp3},
               {12, "/in/a.pac", kWav}};
  for (const Case &c : cases) {
    RecordingHost host;
    host.addSource(q(c.file));
    host.target = c.target;
    // Nothing on this system reads OptimFROG.
    host.failing << q("DecodeToWav") << q("EncodeMp3");
    runConversion(c.source, host.context());
    EXPECT_EQ(host.calls.last(), q("EndConversion(Failed)")) << c.file << c.target;
    EXPECT_EQ(host.endNotices(), 0);
    // Guards last() below, which must not be called on an empty list.
    ASSERT_FALSE(host.notices.isEmpty());
    EXPECT_NE(host.notices.last(), RecordingHost::kEndNotice);
    // No file reaches /out, and the source still holds the default bytes addSource wrote.
    EXPECT_EQ(QDir(host.path(q("/out"))).entryList(QDir::Files), QStringList()) << c.file;
    EXPECT_EQ(testing_support::readFile(host.path(q(c.file))), QByteArray("audio data"));
  }
}

// The SHN source goes through the outside decoder; when RunAndWait fails, the item gets the
// failure notice naming a.shn and is never encoded.
TEST_F(Safety, FailedOutsideDecoderIsAFailedFile) {
  host.addSource(q("/in/a.shn"));
  host.failing << q("RunAndWait");
  host.target = kMp3;
  ConvertFromShn(host.context());
  EXPECT_EQ(host.notices, QStringList{failureFor("a.shn")});
  EXPECT_EQ(encodes(), 0);
}

// ---- The designed names called alone ------------------------------------

TEST_F(Safety, APassAloneOnlyDecodes) {
  // For the PAC target, the pass alone writes the temporary WAV name into the row, enables Stop
  // only around the decode, then pumps once; it never calls EndConversion.
  host.addSource(q("/in/a.m4a"));
  host.target = kPac;
  DecodeM4aListToWav(host.context());
  EXPECT_EQ(host.calls, list({"setSubItem1(0,/out/a.Wav)", "setStopEnabled(1)",
                              "DecodeToWav(/in/a.m4a,/out/a.Wav)", "setStopEnabled(0)", "pump"}));
  // Cleared so the check below covers only the second call; for MP3 the pass does nothing at all.
  host.calls.clear();
  host.target = kMp3;
  DecodeM4aListToWav(host.context());
  EXPECT_EQ(host.calls, QStringList());
}

TEST_F(Safety, SecondStageAloneEncodesTheListedWavs) {
  host.addSource(q("/out/a.Wav"));
  // Builds a row as the first stage leaves it: the WAV path moves to subItem1 and text names the
  // original source.
  host.rows[0].subItem1 = host.rows[0].text;
  host.rows[0].text = host.path(q("/in/a.wv"));
  host.target = kOgg;
  host.deleteTemp = true;
  ConvertFromTempWav(host.context());
  // The second stage tags the row with its output, encodes the listed WAV, pumps and ends
  // Completed; with deletion on, only a.Ogg remains.
  EXPECT_EQ(host.calls, list({"setTag(0,/out/a.Ogg)", "EncodeOgg(/out/a.Wav,/out/a.Ogg)", "pump",
                              "pump", "EndConversion(Completed)"}));
  EXPECT_EQ(filesIn("/out"), list({"a.Ogg"}));
}
