// Rips of a disc image with the real audio libraries and the real
// encoders: every target, stop, a missing encoder and a read error.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cdwindow/ripaudio.h"
#include "cdwindow/ripformats.h"
#include "common/cmacaudiosimple.h"
#include "common/id3v1.h"
#include "common/modbass.h"
#include "encoding/failurenotice.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/support/fixtures.h"

using varelune::cMACAudioSimple;
using namespace varelune::cdwindow;
using namespace rip_testing;

namespace {

// A CD track runs 75 frames a second, so 150 frames give kSeconds = 150 / 75.0 = 2.0, the length
// each lossy output is checked against.
constexpr int kFrames = 150;  // two seconds a track
constexpr double kSeconds = kFrames / 75.0;

// Each test rips the shared three-track image through the real encoders into its own temporary
// folder and records every notice, encoder command line and pump of the rip.
class RipTargets : public ::testing::Test {
 protected:
  // Fails before any rip when the image, the output folder or a decode stream of the image drive
  // cannot be had. The probe stream is opened and freed only to prove the CD library reads the
  // drive. Tracks 1 and 3 are ticked and track 2 is not, and each is titled 音軌 n, the name the
  // outputs are built from.
  void SetUp() override {
    SharedDisc *disc = sharedDisc(testing_support::plainDisc(3, kFrames));
    ASSERT_NE(disc, nullptr);
    drive = &disc->drive;
    programs = &disc->programs;
    ASSERT_TRUE(out.isValid());
    const DWORD probe =
        varelune::bass().BASS_CD_StreamCreate(static_cast<DWORD>(drive->drive()), 0, 0x210000);
    ASSERT_NE(probe, 0u) << "the CD library opens no decode stream of the image";
    varelune::bass().BASS_StreamFree(probe);
    request.folder = out.path();
    request.drive = drive->drive();
    for (int t = 0; t < 3; ++t)
      request.tracks.push_back({t + 1, t, t != 1, QString::fromUtf8("音軌 %1").arg(t + 1)});
  }
  // kWmaTarget goes through ripTracksToWma and every other target through ripTracks; the fixture's
  // one audio object fills both audio arguments.
  RipOutcome rip(int target) {
    request.options.target = target;
    if (target == kWmaTarget) return ripTracksToWma(request, audio, audio, recorder);
    return ripTracks(request, audio, audio, recorder);
  }
  // The expected path of a track's file: the output folder, the title exactly as SetUp wrote it,
  // and the target's extension.
  QString output(int track, int target) const {
    return out.filePath(QString::fromUtf8("音軌 %1").arg(track) +
                        QString::fromLatin1(ripTarget(target)->extension));
  }
  // Tracks are numbered from 1 and the image's sample list from 0.
  const QByteArray &samples(int track) const { return drive->image.samples[track - 1]; }

  ImageDrive *drive = nullptr;
  ProgramFolder *programs = nullptr;
  QTemporaryDir out;
  cMACAudioSimple wrapper;
  // Built from wrapper, so wrapper must stay declared above it and be constructed first.
  BassRipAudio audio{wrapper};
  RipRecorder recorder;
  RipRequest request;
};

// One rip target, the codec name probeStream must report for its output, and whether its decode
// must equal the disc's samples byte for byte.
struct TargetCase {
  int target;
  bool lossless;
  const char *codec;
};

class EveryTarget : public RipTargets, public ::testing::WithParamInterface<TargetCase> {};

// Tags are switched on only for target 1, the one case whose file is checked for an ID3v1 tag
// below. The final value 255 is the byte expected at the tag's end.
TEST_P(EveryTarget, TwoTicksOfThreeGiveTwoOutputs) {
  const TargetCase c = GetParam();
  request.tags = {c.target == 1,
                  QStringLiteral("Title"),
                  QStringLiteral("Artist"),
                  QStringLiteral("Album"),
                  QStringLiteral("2005"),
                  QStringLiteral("Note"),
                  255};
  // The notices are joined into the failure message, so a failed rip shows why.
  ASSERT_EQ(rip(c.target), RipOutcome::Finished) << recorder.notices.join(u'|').toStdString();
  EXPECT_TRUE(recorder.notices.isEmpty());
  // The designed names and nothing else: no temporary file stays.
  EXPECT_EQ(filesIn(out.path()), (QStringList{QFileInfo(output(1, c.target)).fileName(),
                                              QFileInfo(output(3, c.target)).fileName()}));
  for (int track : {1, 3}) {
    const QString file = output(track, c.target);
    EXPECT_EQ(testing_support::probeStream(file).codec, QLatin1String(c.codec))
        << file.toStdString();
    // Lossless targets must decode to the exact source PCM; lossy ones need only come within 0.12
    // s of the 2 s track.
    if (c.lossless) {
      EXPECT_EQ(testing_support::decodeWithFfmpeg(file), samples(track)) << file.toStdString();
    } else {
      EXPECT_NEAR(decodedSeconds(file), kSeconds, 0.12) << file.toStdString();
    }
  }
  if (c.target == 1) {
    // An ID3v1 tag is the file's last 128 bytes: TAG, then the 30-byte title from offset 3, the
    // artist from offset 33 and the genre byte at 127.
    const QByteArray tag = testing_support::readFile(output(3, 1)).right(128);
    EXPECT_EQ(tag.left(8), "TAGTitle");
    EXPECT_EQ(tag.mid(33, 6), "Artist");
    EXPECT_EQ(static_cast<quint8>(tag[127]), 255);
  }
  if (c.target == 0) {
    // The bytes after the 44-byte WAV header must be the track's PCM unchanged.
    const QByteArray wav = testing_support::readFile(output(1, 0));
    EXPECT_EQ(wav.mid(44), samples(1));
  }
}

// Each case is named by its target number, so a failure reads as
// Rip/EveryTarget.TwoTicksOfThreeGiveTwoOutputs/5.
INSTANTIATE_TEST_SUITE_P(
    Rip, EveryTarget,
    ::testing::Values(TargetCase{0, true, "pcm_s16le"}, TargetCase{1, false, "mp3"},
                      TargetCase{2, false, "vorbis"}, TargetCase{3, true, "ape"},
                      TargetCase{4, false, "musepack8"}, TargetCase{5, true, "flac"},
                      TargetCase{6, false, "aac"}, TargetCase{7, true, "wavpack"},
                      TargetCase{8, true, "tta"}, TargetCase{9, false, "wmav2"},
                      TargetCase{10, false, "aac"}, TargetCase{11, false, "aac"},
                      TargetCase{12, true, "shorten"}),
    [](const auto &info) { return std::to_string(info.param.target); });

// The notice of a track whose target has no program here.
QString noEncoderNotice(const QString &output, const char *target) {
  // Builds the expected text with failureNotice itself, so the tests compare against its exact
  // wording instead of a copy of it.
  varelune::encoding::Failure noEncoder;
  noEncoder.cause = varelune::encoding::Cause::NoEncoder;
  noEncoder.target = target;
  return varelune::encoding::failureNotice(output, noEncoder);
}

// Each ticked track is named, with the cause: no encoder of the format.
TEST_F(RipTargets, PacCannotBeMadeHereAndSaysSo) {
  // Target 13 has no encoder here, so both ticked tracks fail and nothing is written.
  EXPECT_EQ(rip(13), RipOutcome::Failed);
  EXPECT_EQ(recorder.notices, (QStringList{noEncoderNotice(output(1, 13), "PAC"),
                                           noEncoderNotice(output(3, 13), "PAC")}));
  // The notice's last line gives the cause and names the PAC format.
  EXPECT_TRUE(recorder.notices.first().endsWith(
      QString::fromUtf8("\n原因：此系統沒有 PAC 格式的編碼器。")));
  EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

TEST_F(RipTargets, StopDuringTheSecondOfThreeTracks) {
  // All three tracks are ticked. The second command line appears when track 2's encoder starts, so
  // the next pump asks for a stop while that track is being made.
  request.tracks[1].checked = true;
  recorder.onPump = [&](int) {
    if (recorder.commandLines.size() == 2) recorder.stop = true;
  };
  // Target 5 is FLAC, which is lossless, so track 1 can be compared with the image's samples.
  EXPECT_EQ(rip(5), RipOutcome::Cancelled);
  EXPECT_EQ(testing_support::decodeWithFfmpeg(output(1, 5)), samples(1));
  // The cut track leaves nothing (no hidden file either).
  EXPECT_EQ(filesIn(out.path()), QStringList{QFileInfo(output(1, 5)).fileName()});
  EXPECT_TRUE(recorder.notices.isEmpty());
}

// A missing program fails its tracks, not the disc: every ticked track is
// tried, and only the one made before stays.
TEST_F(RipTargets, AMissingEncoderAtTheSecondTrack) {
  // setUp points the process at own, whose Plugins folder links the real programs, so one link can
  // be removed without touching the real program.
  ProgramFolder own;
  QTemporaryDir folder;
  ASSERT_TRUE(own.setUp(folder.path()));
  request.tracks[1].checked = true;
  // OggEnc's link is removed while the first track's encoder runs, so target 2 (vorbis) has no
  // encoder left for tracks 2 and 3.
  recorder.onPump = [&](int) {
    if (recorder.commandLines.size() == 1) own.removePlugin(QStringLiteral("OggEnc"));
  };
  EXPECT_EQ(rip(2), RipOutcome::Failed);
  // own's folder is deleted when the test ends, so the shared program folder is put back for the
  // tests that follow.
  varelune::setProgramFolder(programs->path);
  // The tracks after it are refused with the cause before the disc is read.
  EXPECT_EQ(recorder.notices, (QStringList{noEncoderNotice(output(2, 2), "OGG"),
                                           noEncoderNotice(output(3, 2), "OGG")}));
  // Only track 1's encoder was ever started.
  EXPECT_EQ(recorder.commandLines.size(), 1);
  EXPECT_EQ(filesIn(out.path()), QStringList{QFileInfo(output(1, 2)).fileName()});
}

TEST_F(RipTargets, AReadErrorMidTrackTakesTheFailureEnd) {
  // The broken copy is read instead of the image, and all three tracks are ticked.
  request.drive = drive->brokenDrive();
  request.tracks[1].checked = true;
  // The bin is shared by the program's tests, so it is made whole first in case an earlier run cut
  // it.
  ASSERT_TRUE(drive->mendBrokenDisc());
  // Once the first track is made, the disc loses the second half of the second.
  recorder.onPump = [&](int) {
    // The cut comes at the first pump after track 1's WAV exists, while track 2 is being read, and
    // leaves that track's second half past the end of the bin.
    if (QFile::exists(output(1, 0))) drive->cutBrokenDisc();
  };
  EXPECT_EQ(rip(0), RipOutcome::Failed);
  // A read error gives the one device notice and no notice for each track.
  EXPECT_EQ(recorder.notices, QStringList{cannotReadDeviceNotice()});
  EXPECT_EQ(testing_support::readFile(output(1, 0)).mid(44), samples(1));
  // No short second track passes for a whole one, and no third is read.
  EXPECT_EQ(filesIn(out.path()), QStringList{QFileInfo(output(1, 0)).fileName()});
}

TEST_F(RipTargets, HostileTrackNamesStayInsideTheFolder) {
  // One title with shell quoting and command substitution, one that climbs out with ../, and one
  // of 300 CJK characters (900 bytes in UTF-8).
  const QString names[] = {QStringLiteral("a \"quoted\" $(touch pwned) `id`"),
                           QStringLiteral("../../escape"), QString(300, QChar(0x6B4C))};
  for (int t = 0; t < 3; ++t) {
    request.tracks[t].checked = true;
    request.tracks[t].text = names[t];
  }
  ASSERT_EQ(rip(1), RipOutcome::Finished) << recorder.notices.join(u'|').toStdString();
  const QStringList files = filesIn(out.path());
  // Each title gives one file inside out: none was written elsewhere or dropped.
  ASSERT_EQ(files.size(), 3);
  for (const QString &f : files) {
    // 255 bytes is the usual limit for a file name, so the long title must be shortened to fit.
    EXPECT_LE(f.toUtf8().size(), 255);
    EXPECT_GT(decodedSeconds(out.filePath(f)), 1.5) << f.toStdString();
  }
  // Double quotes became '-', and $, parentheses and backquotes became '.'.
  EXPECT_TRUE(files.contains(QStringLiteral("a -quoted- ..touch pwned. .id..mp3")));
  // Leading full stops are dropped and each slash becomes '-', so ../../escape gives -..-escape, a
  // name that does not start with a dot.
  EXPECT_TRUE(files.contains(QStringLiteral("-..-escape.mp3")));  // not hidden
  // A file named pwned would appear in the working folder if the title had reached a shell.
  EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

}  // namespace
