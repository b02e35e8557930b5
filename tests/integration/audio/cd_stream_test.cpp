// CD streams of BassCD.Dll over disc images as drives: tracks, lengths,
// bit-exact decoding, seeking, the door and a disc that goes away.

#include "platform/audio/basscd.h"
#include "platform/cdrom/drivestate.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/discimage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

using testing_support::DataTrack;
using testing_support::DiscImage;
using testing_support::DiscImageSpec;

// The drive table is read once per process: every image is made first.
struct Discs {
  // The images are written here and outlive every test, because the Discs object is never
  // destroyed.
  QTemporaryDir folder;
  DiscImage plain;      // three audio tracks
  DiscImage dataFirst;  // a data track, then two audio tracks
  DiscImage dataLast;   // two audio tracks, then a data track in session 2
  DWORD first = 0;      // the drive of `plain`; the others follow it

  // All three images are built and both variables are set before BASS_CD_GetDriveCount runs. The
  // images are listed in this order, so they become the last three drives, in the order of the
  // list.
  Discs() {
    DiscImageSpec spec = testing_support::plainDisc(3, 160);
    spec.tracks[1].frames = 411;
    spec.name = QStringLiteral("plain");
    plain = makeDiscImage(folder.path(), spec);
    spec = testing_support::plainDisc(2, 120);
    spec.data = DataTrack::First;
    spec.name = QStringLiteral("datafirst");
    dataFirst = makeDiscImage(folder.path(), spec);
    spec.data = DataTrack::Last;
    spec.name = QStringLiteral("datalast");
    dataLast = makeDiscImage(folder.path(), spec);
    setenv("VARELUNE_CD_STATE", (folder.path() + QStringLiteral("/state")).toUtf8().constData(), 1);
    const QString images =
        plain.cuePath + QLatin1Char(':') + dataFirst.cuePath + QLatin1Char(':') + dataLast.cuePath;
    setenv("VARELUNE_CD_IMAGES", images.toUtf8().constData(), 1);
    // Example: if there are 5 drives in all, `plain` is drive 2, dataFirst is 3 and dataLast is 4.
    first = BASS_CD_GetDriveCount() - 3;
  }
};

// The object is built on first use and is never deleted.
Discs &discs() {
  static auto *made = new Discs;
  return *made;
}

class CdStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(discs().plain.ok) << discs().plain.error.toStdString();
    ASSERT_TRUE(discs().dataFirst.ok && discs().dataLast.ok);
  }
  // Resets the tray and the lock of all three drives, so a test that leaves one open or locked
  // cannot change the next test's results.
  void TearDown() override {
    for (DWORD d = 0; d < 3; ++d) {
      varelune::cdrom::setDoorLocked(static_cast<int>(discs().first + d), false);
      varelune::cdrom::setTrayOpen(static_cast<int>(discs().first + d), false);
    }
  }
  static DWORD plain() { return discs().first; }
};

constexpr DWORD kRip = BASS_STREAM_DECODE | BASS_CD_FREEOLD;  // 0x210000

TEST_F(CdStreams, TracksAndLengthsOfEveryDisc) {
  struct Case {
    DWORD drive;
    const DiscImage *image;
  };
  const Case cases[] = {{plain(), &discs().plain},
                        {plain() + 1, &discs().dataFirst},
                        {plain() + 2, &discs().dataLast}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.image->cuePath.toStdString());
    ASSERT_EQ(BASS_CD_GetTracks(c.drive), DWORD(c.image->trackCount()));
    for (int t = 0; t < c.image->trackCount(); ++t) {
      const DWORD length = BASS_CD_GetTrackLength(c.drive, DWORD(t));
      // Track indices start at 0, but dataTracks holds track numbers counted from 1, hence t + 1.
      if (c.image->dataTracks.contains(t + 1)) {
        EXPECT_EQ(length, BASS_DWORD_ERROR) << "data track " << t;
        EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_CDTRACK});
      } else {
        // The session gap before a trailing data track is not audio.
        EXPECT_EQ(length, DWORD(c.image->samples[t].size())) << "track " << t;
      }
    }
    // An index equal to the track count is one past the end and must fail.
    EXPECT_EQ(BASS_CD_GetTrackLength(c.drive, DWORD(c.image->trackCount())), BASS_DWORD_ERROR);
  }
  // plain() + 3 lies beyond the three image drives, so the drive itself is refused.
  EXPECT_EQ(BASS_CD_GetTracks(plain() + 3), BASS_DWORD_ERROR);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DEVICE});
}

TEST_F(CdStreams, DecodeStreamsGiveTheTrackBitForBit) {
  struct Case {
    DWORD drive;
    const DiscImage *image;
    int track;
  };
  const Case cases[] = {{plain(), &discs().plain, 0},
                        {plain(), &discs().plain, 1},
                        {plain(), &discs().plain, 2},
                        {plain() + 1, &discs().dataFirst, 1},
                        {plain() + 2, &discs().dataLast, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.track);
    const HSTREAM stream = BASS_CD_StreamCreate(c.drive, DWORD(c.track), kRip);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.flags & BASS_SAMPLE_8BITS, 0u);
    EXPECT_EQ(BASS_StreamGetLength(stream), QWORD(c.image->samples[c.track].size()));
    // 10000 is not a multiple of the 2352-byte CD frame, so reads end partway through frames. The
    // check also confirms that no extra empty read was needed to notice the end.
    const auto outcome = audio_testing::readToEnd(stream, 10000);
    EXPECT_TRUE(outcome.bytes == c.image->samples[c.track]);
    EXPECT_TRUE(outcome.endNoticedWithLastBlock);
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    BASS_StreamFree(stream);
  }
}

TEST_F(CdStreams, SeekingReadsFromTheExactByte) {
  const QByteArray &track = discs().plain.samples[1];
  const HSTREAM stream = BASS_CD_StreamCreate(plain(), 1, kRip);
  ASSERT_NE(stream, 0u);
  // Each offset is read twice: first by position, then through 8 bytes of data. The offsets are 4
  // bytes into frame 300, then back to 40, then the last 8 bytes of the 411-frame track. This
  // covers both forward and backward seeks.
  for (const QWORD at : {QWORD(2352 * 300 + 4), QWORD(40), QWORD(track.size() - 8)}) {
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, at));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), at);
    char buffer[8];
    ASSERT_EQ(BASS_ChannelGetData(stream, buffer, 8), 8u);
    EXPECT_EQ(QByteArray(buffer, 8), track.mid(qsizetype(at), 8)) << at;
  }
  // 4 bytes past the end of the track is refused.
  EXPECT_FALSE(BASS_ChannelSetPosition(stream, QWORD(track.size() + 4)));
  BASS_StreamFree(stream);
}

TEST_F(CdStreams, FreeOldFreesTheDrivesPreviousStream) {
  const HSTREAM first = BASS_CD_StreamCreate(plain(), 0, kRip);
  // Created between the two streams on the first drive, to show that free-old only frees streams
  // of the same drive.
  const HSTREAM kept = BASS_CD_StreamCreate(plain() + 1, 1, kRip);  // another drive
  const HSTREAM second = BASS_CD_StreamCreate(plain(), 2, kRip);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  char buffer[4];
  // Creating `second` with free-old on the same drive invalidated the `first` handle.
  EXPECT_EQ(BASS_ChannelGetData(first, buffer, 4), BASS_DWORD_ERROR);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
  EXPECT_EQ(BASS_ChannelGetData(kept, buffer, 4), 4u);
  // Without free-old, creating another stream on the drive leaves `second` readable.
  const HSTREAM third = BASS_CD_StreamCreate(plain(), 1, BASS_STREAM_DECODE);
  EXPECT_EQ(BASS_ChannelGetData(second, buffer, 4), 4u);  // no free-old: kept
  for (HSTREAM s : {kept, second, third}) BASS_StreamFree(s);
}

TEST_F(CdStreams, BadTracksAndAnOpenTrayFailAtOnce) {
  // Track 0 of the dataFirst drive is its data track.
  EXPECT_EQ(BASS_CD_StreamCreate(plain() + 1, 0, kRip), 0u);  // the data track
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_CDTRACK});
  // The plain disc has tracks 0 to 2, so track 3 does not exist.
  EXPECT_EQ(BASS_CD_StreamCreate(plain(), 3, kRip), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_CDTRACK});
  EXPECT_FALSE(BASS_CD_DoorIsOpen(plain()));
  ASSERT_TRUE(BASS_CD_Door(plain(), BASS_CD_DOOR_OPEN));
  EXPECT_TRUE(BASS_CD_DoorIsOpen(plain()));
  // With the tray open, every query and stream creation reports that there is no disc. Closing the
  // tray brings all 3 tracks back.
  EXPECT_EQ(BASS_CD_GetTracks(plain()), BASS_DWORD_ERROR);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_NOCD});
  EXPECT_EQ(BASS_CD_GetTrackLength(plain(), 0), BASS_DWORD_ERROR);
  EXPECT_EQ(BASS_CD_StreamCreate(plain(), 0, kRip), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_NOCD});
  ASSERT_TRUE(BASS_CD_Door(plain(), BASS_CD_DOOR_CLOSE));
  EXPECT_EQ(BASS_CD_GetTracks(plain()), 3u);
}

// Reset at the start of the test that counts syncs.
std::atomic<int> errorSyncs{0};
std::atomic<int> endSyncs{0};
void countError(HSYNC, DWORD, DWORD, void *) {
  ++errorSyncs;
}
void countEnd(HSYNC, DWORD, DWORD, void *) {
  ++endSyncs;
}

TEST_F(CdStreams, ADiscTakenAwayGivesTheReadErrorSyncOnce) {
  errorSyncs = 0, endSyncs = 0;
  const HSTREAM stream = BASS_CD_StreamCreate(plain(), 1, kRip);
  ASSERT_NE(stream, 0u);
  // Both syncs are one-time. The test expects the error sync to fire once and the end sync never
  // to fire.
  BASS_ChannelSetSync(stream, BASS_SYNC_CD_ERROR | BASS_SYNC_ONETIME, 0, countError, nullptr);
  BASS_ChannelSetSync(stream, BASS_SYNC_END | BASS_SYNC_ONETIME, 0, countEnd, nullptr);
  std::vector<char> buffer(2352 * 20);
  // Reads 20 full frames while the disc is still present, so the stream is known to have started
  // before the tray opens.
  ASSERT_EQ(BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size())), buffer.size());
  ASSERT_TRUE(varelune::cdrom::setTrayOpen(static_cast<int>(plain()), true));
  // What was read ahead may still come; then the stream ends in the error.
  for (int i = 0; i < 100 && BASS_ChannelIsActive(stream); ++i)
    BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
  // After the read error the stream is stopped, and any further read fails.
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_EQ(errorSyncs.load(), 1);
  EXPECT_EQ(endSyncs.load(), 0);
  EXPECT_EQ(BASS_ChannelGetData(stream, buffer.data(), 4), BASS_DWORD_ERROR);
  BASS_StreamFree(stream);
}

TEST_F(CdStreams, ALockedDoorIsUnlockedByFree) {
  // Device 0 gives BASS a setup without sound output, which BASS_Free can then release.
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  ASSERT_TRUE(BASS_CD_Door(plain(), BASS_CD_DOOR_LOCK));
  EXPECT_TRUE(BASS_CD_DoorIsLocked(plain()));
  EXPECT_FALSE(BASS_CD_Door(plain(), BASS_CD_DOOR_OPEN));  // a locked tray stays shut
  ASSERT_TRUE(BASS_CD_Door(plain(), BASS_CD_DOOR_UNLOCK));
  EXPECT_FALSE(BASS_CD_DoorIsLocked(plain()));
  // The lock on the second drive is left in place on purpose, so that BASS_Free is what must
  // release it.
  ASSERT_TRUE(BASS_CD_Door(plain() + 1, BASS_CD_DOOR_LOCK));
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_CD_DoorIsLocked(plain() + 1));
}

TEST_F(CdStreams, ALockedDoorIsUnlockedWhenTheProcessIsTerminated) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // Each signal gets its own child. The child inherits the already built Discs and the
    // environment variables set in this process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit status 3 means the lock failed. The parent then sees a normal exit instead of a
      // signal.
      if (!BASS_CD_Door(plain(), BASS_CD_DOOR_LOCK)) _exit(3);
      raise(signal);
      _exit(4);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    // The child never reaches _exit or normal shutdown, so the unlock has to come from the process
    // being ended by the signal.
    EXPECT_FALSE(BASS_CD_DoorIsLocked(plain()));
  }
}

}  // namespace
