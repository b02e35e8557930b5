// Damaged and misleading files, the stream's life (stop, auto-free, free),
// handles, seeking and end syncs.

#include "platform/audio/bass.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace audio_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Tests share one set of fixtures, made once per suite: a 1-second 44.1 kHz stereo 16-bit tone as
// WAV, FLAC and MP3. The members are static because SetUpTestSuite and TearDownTestSuite are
// static.
class AudioFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    wav = makeFixture(folder->path(), QStringLiteral("tone.wav"), 44100, 2, 16, 1.0);
    flac = makeFixture(folder->path(), QStringLiteral("tone.flac"), 44100, 2, 16, 1.0);
    // The extra arguments make FFmpeg use libmp3lame for this fixture.
    mp3 = makeFixture(folder->path(), QStringLiteral("tone.mp3"), 44100, 2, 16, 1.0,
                      {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
  }
  // Deleting the folder removes every fixture and every file the tests wrote into it.
  static void TearDownTestSuite() { delete folder; }

  static QString file(const QString &name) { return folder->path() + QLatin1Char('/') + name; }
  // By default the stream is only decoded; tests OR in BASS_STREAM_AUTOFREE where they need it.
  static HSTREAM open(const QString &path, DWORD flags = BASS_STREAM_DECODE) {
    return BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, flags);
  }

  static QTemporaryDir *folder;
  static QString wav, flac, mp3;
};

QTemporaryDir *AudioFiles::folder = nullptr;
QString AudioFiles::wav, AudioFiles::flac, AudioFiles::mp3;

// --- Damaged files end cleanly ------------------------------------------

struct DamageCase {
  // The name becomes the test-name suffix. target is the file name written in the shared folder,
  // and its extension is sometimes chosen not to match the contents.
  const char *name;
  // make receives the bytes of the three good fixtures and returns what is written to target.
  const char *target;
  std::function<QByteArray(const QByteArray &wav, const QByteArray &flac, const QByteArray &mp3)>
      make;
};

// Pseudo-random bytes from a fixed seed, so the noise is the same on every run. Each step keeps
// the top 8 bits of the 32-bit state, and unsigned overflow wraps modulo 2^32.
QByteArray garbage(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  quint32 x = 12345;
  for (char &c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

const std::vector<DamageCase> damageCases = {
    {"TruncatedFlac", "cut.flac",
     [](auto &, auto &flac, auto &) { return flac.left(flac.size() / 2); }},
    {"TruncatedWav", "cut.wav", [](auto &wav, auto &, auto &) { return wav.left(wav.size() / 3); }},
    {"TruncatedMp3", "cut.mp3", [](auto &, auto &, auto &mp3) { return mp3.left(mp3.size() / 2); }},
    {"Mp3WithGarbageInside", "bad.mp3",
     [](auto &, auto &, auto &mp3) {
       QByteArray bytes = mp3;
       const QByteArray noise = garbage(bytes.size() / 3);
       // The noise overwrites a third of the file, starting a third of the way in; for a
       // 30000-byte MP3 that is bytes 10000 to 19999. The size does not change.
       bytes.replace(bytes.size() / 3, noise.size(), noise);
       return bytes;
     }},
    {"FlacWithGarbageInside", "bad.flac",
     [](auto &, auto &flac, auto &) {
       QByteArray bytes = flac;
       const QByteArray noise = garbage(bytes.size() / 4);
       // A quarter of the file is replaced from its middle on; for a 40000-byte FLAC that is bytes
       // 20000 to 29999.
       bytes.replace(bytes.size() / 2, noise.size(), noise);
       return bytes;
     }},
    {"Mp3NamedFlac", "really-mp3.flac", [](auto &, auto &, auto &mp3) { return mp3; }},
    {"FlacNamedMp3", "really-flac.mp3", [](auto &, auto &flac, auto &) { return flac; }},
    {"TextNamedMp3", "notes.mp3",
     [](auto &, auto &, auto &) { return QByteArray("Not audio at all.\n").repeated(200); }},
    {"NoiseNamedWma", "noise.wma", [](auto &, auto &, auto &) { return garbage(50000); }},
    {"EmptyFile", "empty.wav", [](auto &, auto &, auto &) { return QByteArray(); }},
    {"HeaderOnlyWav", "header.wav", [](auto &wav, auto &, auto &) { return wav.left(44); }},
};

// Each case writes to its own target name in the static folder, so the cases never overwrite one
// another.
class DamagedFiles : public AudioFiles, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFiles, EndTheStreamCleanly) {
  const DamageCase &c = GetParam();
  const QString path = file(QString::fromUtf8(c.target));
  ASSERT_TRUE(writeFile(path, c.make(readFile(wav), readFile(flac), readFile(mp3))));
  // Every opener the program uses, also the one the extension misleads to.
  const QByteArray bytes = path.toUtf8();
  // Each of the three openers is tried on the same file, and each resulting handle is checked on
  // its own.
  for (HSTREAM stream :
       {BASS_StreamCreateFile(FALSE, bytes.constData(), 0, 0, BASS_STREAM_DECODE),
        BASS_FLAC_StreamCreateFile(FALSE, bytes.constData(), 0, 0, BASS_STREAM_DECODE),
        BASS_WMA_StreamCreateFile(FALSE, bytes.constData(), 0, 0, BASS_STREAM_DECODE)}) {
    if (stream == 0) {
      // A failed open must leave an error code set; it must not return 0 quietly.
      EXPECT_NE(BASS_ErrorGetCode(), DWORD{BASS_OK});
      continue;
    }
    const ReadOutcome outcome = readToEnd(stream, 20000);
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    // The position equals the bytes actually delivered, so nothing past the damage is counted.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), QWORD(outcome.bytes.size()));
    // 44100 × 4 × 2 = 352800 bytes is two seconds of 16-bit stereo, twice the one-second source.
    EXPECT_LT(outcome.bytes.size(), 44100 * 4 * 2) << "more than the source held";
    // The free must succeed, which shows the damaged stream was stopped but not freed by itself.
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFiles, ::testing::ValuesIn(damageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AudioFiles, MissingFileAndOptimFrogOpenNothing) {
  EXPECT_EQ(open(file(QStringLiteral("missing.wav"))), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_FILEOPEN});
  // A null file name opens nothing.
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, nullptr, 0, 0, 0), 0u);
  // TRUE marks the pointer as a memory block; with a length of 0 nothing opens.
  EXPECT_EQ(BASS_StreamCreateFile(TRUE, wav.toUtf8().constData(), 0, 0, 0), 0u);
  // No decoder for OptimFROG, even for a file that other openers read.
  const QString ofr = file(QStringLiteral("tone.ofr"));
  // The copy has WAV contents under an .ofr name, so the refusal below comes from the OptimFROG
  // opener itself.
  QFile::copy(wav, ofr);
  EXPECT_EQ(BASS_OFR_StreamCreateFile(ofr.toUtf8().constData(), BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_NOTAVAIL});
}

// The 44-byte header of a PCM WAV file with no data.
QByteArray emptyWav() {
  // The length must be given, because the literal contains zero bytes and the array would
  // otherwise stop at the first one.
  QByteArray h(
      "RIFF\x24\0\0\0WAVEfmt "
      "\x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data\0\0\0\0",
      44);
  return h;
}

TEST_F(AudioFiles, WavWithoutDataEndsWithItsFirstRead) {
  const QString path = file(QStringLiteral("nothing.wav"));
  ASSERT_TRUE(writeFile(path, emptyWav()));
  const HSTREAM stream = open(path);
  ASSERT_NE(stream, 0u);
  // The stream reports itself as playing until a read finds there is nothing left.
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
  char buffer[20000];
  // The first read returns 0 bytes, and the stream is stopped only after that read.
  EXPECT_EQ(BASS_ChannelGetData(stream, buffer, sizeof buffer), 0u);
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_EQ(BASS_StreamGetLength(stream), 0u);
  BASS_StreamFree(stream);
}

// --- The life of a stream ------------------------------------------------

TEST_F(AudioFiles, AutoFreeStreamIsFreedWhenItsEndIsReported) {
  // With BASS_STREAM_AUTOFREE the stream frees itself once a read has reported its end.
  const HSTREAM stream = open(flac, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  ASSERT_NE(stream, 0u);
  std::vector<char> buffer(262144);
  QWORD total = 0;
  // The loop ends when BASS_ChannelIsActive returns 0, the stopped state.
  while (BASS_ChannelIsActive(stream)) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    ASSERT_NE(got, BASS_DWORD_ERROR);
    total += got;
    // Position and length stay readable after the last block, for the
    // progress display and the WAV header.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), total);
  }
  // One second of 16-bit stereo at 44100 Hz is 176400 bytes.
  EXPECT_EQ(total, 44100u * 4);
  // The end has been reported: the stream is gone.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), BASS_QWORD_ERROR);
  EXPECT_FALSE(BASS_StreamFree(stream));
  // Freeing the stream a second time fails with BASS_ERROR_HANDLE, because the handle is already
  // gone.
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
}

TEST_F(AudioFiles, StoppedStreamReadsNothingMore) {
  const HSTREAM stream = open(wav);
  ASSERT_NE(stream, 0u);
  char buffer[4000];
  // 4000 bytes is 1000 stereo 16-bit frames.
  ASSERT_EQ(BASS_ChannelGetData(stream, buffer, sizeof buffer), 4000u);
  EXPECT_TRUE(BASS_ChannelStop(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  // After a stop, a read fails with BASS_DWORD_ERROR rather than returning 0.
  EXPECT_EQ(BASS_ChannelGetData(stream, buffer, sizeof buffer), BASS_DWORD_ERROR);
  EXPECT_TRUE(BASS_StreamFree(stream));
  // An auto-free stream is freed by the stop.
  const HSTREAM autoFree = open(wav, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  EXPECT_TRUE(BASS_ChannelStop(autoFree));
  EXPECT_FALSE(BASS_StreamFree(autoFree));
}

TEST_F(AudioFiles, StaleAndForeignHandlesAreRefusedWithoutHarm) {
  const HSTREAM first = open(wav);
  const HSTREAM second = open(wav);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(BASS_StreamFree(first));
  EXPECT_FALSE(BASS_StreamFree(first));  // freed twice
  const HSTREAM third = open(wav);
  // The handle of a freed stream is not given out again.
  EXPECT_NE(third, first) << "a handle was reused";
  // New handles come out larger than earlier ones.
  EXPECT_GT(third, second);
  char buffer[64];
  BASS_CHANNELINFO info{};
  // Three handles are tried: zero, a freed handle and a made-up value. Every call must fail
  // without touching other streams. The error code checked last is the one left by
  // BASS_StreamFree.
  for (DWORD handle : {DWORD{0}, first, DWORD{0xDEADBEEF}}) {
    EXPECT_EQ(BASS_ChannelGetData(handle, buffer, sizeof buffer), BASS_DWORD_ERROR);
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_FALSE(BASS_ChannelGetInfo(handle, &info));
    EXPECT_EQ(BASS_StreamGetLength(handle), BASS_QWORD_ERROR);
    EXPECT_FALSE(BASS_ChannelStop(handle));
    EXPECT_FALSE(BASS_ChannelSetPosition(handle, 0));
    EXPECT_FALSE(BASS_StreamFree(handle));
    EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
  }
  // The other streams are untouched.
  EXPECT_EQ(BASS_ChannelGetData(second, buffer, sizeof buffer), 64u);
  EXPECT_TRUE(BASS_StreamFree(second));
  EXPECT_TRUE(BASS_StreamFree(third));
}

TEST_F(AudioFiles, BytesAndSeconds) {
  const HSTREAM stream = open(wav);
  ASSERT_NE(stream, 0u);
  // At 44100 Hz stereo 16-bit, one second is 176400 bytes, so 44100 bytes is 0.25 s and 0.5 s is
  // 88200 bytes.
  EXPECT_FLOAT_EQ(BASS_ChannelBytes2Seconds(stream, 176400), 1.0f);
  EXPECT_FLOAT_EQ(BASS_ChannelBytes2Seconds(stream, 44100), 0.25f);
  EXPECT_EQ(BASS_ChannelSeconds2Bytes(stream, 0.5f), 88200u);
  BASS_StreamFree(stream);
}

TEST_F(AudioFiles, SetPositionIsExactForwardAndBack) {
  const QByteArray whole = testing_support::decodeWithFfmpeg(flac);
  ASSERT_EQ(whole.size(), 44100 * 4);
  const HSTREAM stream = open(flac);
  ASSERT_NE(stream, 0u);
  // 100002 is not a multiple of the 4-byte frame, so the position falls to 100000, which is 25000
  // frames.
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, 100002));  // rounded to a whole frame
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 100000u);
  // The bytes from the new position match FFmpeg's decode from offset 100000, so the seek lands on
  // the exact frame.
  EXPECT_EQ(readToEnd(stream, 20000).bytes, whole.mid(100000));
  // Back to the start after the end: it plays again.
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, 0));
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
  EXPECT_EQ(readToEnd(stream, 262144).bytes, whole);
  // One frame past the end (176404 for this file) is refused with BASS_ERROR_POSITION.
  EXPECT_FALSE(BASS_ChannelSetPosition(stream, QWORD(whole.size()) + 4));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_POSITION});
  BASS_StreamFree(stream);
}

// --- End syncs ----------------------------------------------------------

struct SyncLog {
  // The fields are atomic so the callback can write them and the test can read them without a data
  // race, whatever thread the callback runs on.
  std::atomic<int> calls{0};
  std::atomic<DWORD> channel{0};
  std::atomic<DWORD> positionSeen{0};
};

// Records the channel and its position at the moment of the call, then counts the call. The sync
// handle and the data argument are ignored.
void recordSync(HSYNC, DWORD channel, DWORD, void *user) {
  auto *log = static_cast<SyncLog *>(user);
  log->channel = channel;
  log->positionSeen = static_cast<DWORD>(BASS_ChannelGetPosition(channel));
  ++log->calls;
}

TEST_F(AudioFiles, OneTimeEndSyncFiresOnceWithTheLastBlock) {
  const HSTREAM stream = open(wav);
  SyncLog log;
  const HSYNC sync =
      BASS_ChannelSetSync(stream, BASS_SYNC_END | BASS_SYNC_ONETIME, 0, recordSync, &log);
  ASSERT_NE(sync, 0u);
  readToEnd(stream, 20000);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.channel, stream);
  // 176400 is the whole one-second file, so the sync fires only after the last block has been
  // counted in the position.
  EXPECT_EQ(log.positionSeen, 176400u);
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, 0));
  readToEnd(stream, 20000);
  EXPECT_EQ(log.calls, 1) << "a one-time sync fired twice";
  BASS_StreamFree(stream);
}

TEST_F(AudioFiles, LastingEndSyncFiresEachTimeAndCanBeRemoved) {
  const HSTREAM stream = open(wav);
  SyncLog log;
  // Without BASS_SYNC_ONETIME the sync stays set after it fires, so each end reached calls it
  // again.
  const HSYNC sync = BASS_ChannelSetSync(stream, BASS_SYNC_END, 0, recordSync, &log);
  readToEnd(stream, 262144);
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, 0));
  readToEnd(stream, 262144);
  EXPECT_EQ(log.calls, 2);
  EXPECT_TRUE(BASS_ChannelRemoveSync(stream, sync));
  // Removing a sync succeeds once; a second removal of the same handle fails.
  EXPECT_FALSE(BASS_ChannelRemoveSync(stream, sync));
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, 0));
  readToEnd(stream, 262144);
  EXPECT_EQ(log.calls, 2);
  BASS_StreamFree(stream);
}

TEST_F(AudioFiles, NoSyncAfterTheStreamIsFreed) {
  const HSTREAM stream = open(wav);
  SyncLog log;
  ASSERT_NE(BASS_ChannelSetSync(stream, BASS_SYNC_END | BASS_SYNC_ONETIME, 0, recordSync, &log),
            0u);
  char buffer[1000];
  // 1000 bytes is far short of 176400, so the end is never reached before the free.
  BASS_ChannelGetData(stream, buffer, sizeof buffer);
  BASS_StreamFree(stream);
  EXPECT_EQ(BASS_ChannelGetData(stream, buffer, sizeof buffer), BASS_DWORD_ERROR);
  // A sync cannot be set on a freed handle.
  EXPECT_EQ(BASS_ChannelSetSync(stream, BASS_SYNC_END, 0, recordSync, &log), 0u);
  EXPECT_EQ(log.calls, 0);
}

// Frees the stream from inside its own end callback and stores whether BASS_StreamFree succeeded.
void freeFromSync(HSYNC, DWORD channel, DWORD, void *user) {
  *static_cast<BOOL *>(user) = BASS_StreamFree(channel);
}

TEST_F(AudioFiles, SyncMayFreeItsStream) {
  const HSTREAM stream = open(wav);
  BOOL freed = FALSE;
  ASSERT_NE(BASS_ChannelSetSync(stream, BASS_SYNC_END, 0, freeFromSync, &freed), 0u);
  const ReadOutcome outcome = readToEnd(stream, 262144);
  EXPECT_TRUE(freed);
  // The whole file, 176400 bytes, is still delivered even though the stream is freed during its
  // last read.
  EXPECT_EQ(outcome.bytes.size(), 176400);
  EXPECT_FALSE(BASS_StreamFree(stream));
}

}  // namespace
