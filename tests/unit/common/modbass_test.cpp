// The binding module: loading the libraries by name from a folder, the
// 32-bit helpers, and the sync callbacks' hand-over to the main thread.

#include "common/modbass.h"
#include "platform/base/codepage.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <thread>

using namespace varelune;

namespace {

// Path of a library the build produced, under the file name the loader looks for in a folder.
QString built(const char *name) {
  return testing_support::buildDir() + QLatin1Char('/') + QLatin1String(name);
}

class Loading : public ::testing::Test {
 protected:
  // Unloads after every test, so each one starts with nothing loaded whatever the last one did.
  void TearDown() override { unloadBassLibraries(); }
  QTemporaryDir folder;
  void copy(const QString &from, const char *to) {
    ASSERT_TRUE(QFile::copy(from, folder.path() + QLatin1Char('/') + QLatin1String(to)));
  }
};

TEST_F(Loading, RealLibrariesFromTheProgramFolder) {
  const Status status = loadBassLibraries(testing_support::buildDir());
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(bassLibrariesLoaded());
// Expands once for each entry of VARELUNE_BASS_SYMBOLS and checks that the matching function
// pointer in bass() was filled.
#define VARELUNE_EXPECT_RESOLVED(library, symbol) \
  EXPECT_NE(reinterpret_cast<void *>(bass().symbol), nullptr) << #symbol;
  VARELUNE_BASS_SYMBOLS(VARELUNE_EXPECT_RESOLVED)
#undef VARELUNE_EXPECT_RESOLVED
  EXPECT_EQ(static_cast<std::int32_t>(bass().BASS_GetVersion()), MakeLong(2, 1).value);
  unloadBassLibraries();
  EXPECT_FALSE(bassLibrariesLoaded());
  // Unloading clears the function pointers as well as the loaded flag.
  EXPECT_EQ(bass().BASS_GetVersion, nullptr);
}

// Each case supplies one more library than the case before it, so the failure must name the first
// absent one in the order Bass.Dll, BassEnc.Dll, BassCD.Dll.
TEST_F(Loading, MissingLibraryIsNamed) {
  const struct {
    std::vector<const char *> present;
    const char *missing;
  } cases[] = {
      {{}, "Bass.Dll"},
      {{"Bass.Dll"}, "BassEnc.Dll"},
      {{"Bass.Dll", "BassEnc.Dll"}, "BassCD.Dll"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.missing);
    QTemporaryDir here;
    for (const char *name : c.present)
      ASSERT_TRUE(QFile::copy(built(name), here.path() + QLatin1Char('/') + QLatin1String(name)));
    const Status status = loadBassLibraries(here.path());
    EXPECT_FALSE(status.ok());
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the missing name.
    EXPECT_EQ(status.message.rfind(c.missing, 0), 0u) << status.message;
    EXPECT_FALSE(bassLibrariesLoaded());
    EXPECT_EQ(bass().BASS_GetVersion, nullptr);
  }
}

TEST_F(Loading, LibraryMissingASymbolIsNamedAndNothingStaysLoaded) {
  // A library built without one symbol is placed under the first library's name, so the symbol
  // check fails while the other two files are real.
  copy(testing_support::buildDir() + QStringLiteral("/tests/bin/libfakebass_partial.so"),
       "Bass.Dll");
  copy(built("BassEnc.Dll"), "BassEnc.Dll");
  copy(built("BassCD.Dll"), "BassCD.Dll");
  const Status status = loadBassLibraries(folder.path());
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message, "Bass.Dll lacks the symbol BASS_ChannelGetData");
  EXPECT_FALSE(bassLibrariesLoaded());
  // A failed load leaves no pointer set, and the next line shows it does not block a later load.
  EXPECT_EQ(bass().BASS_GetVersion, nullptr);
  // A later load from the right folder works.
  EXPECT_TRUE(loadBassLibraries(testing_support::buildDir()).ok());
}

// --- Helpers -------------------------------------------------------------

TEST(MakeLong, PacksTheLow16BitsUnderTheHighPart) {
  // Worked case: 131071 is 0x1FFFF, whose low 16 bits are 65535; 2 moved up 16 bits is 131072;
  // together they make 196607. A high part of -32768 reaches INT_MIN.
  const struct {
    std::int32_t low, high, expected;
  } cases[] = {
      {2, 1, 65538},    {131071, 2, 196607},    {-1, 0, 65535},       {0, -1, -65536},
      {0xFFFF, -1, -1}, {0, 32767, 2147418112}, {0, -32768, INT_MIN}, {0x12345678, 0x10, 0x105678},
  };
  for (const auto &c : cases) {
    const Result<std::int32_t> packed = MakeLong(c.low, c.high);
    ASSERT_TRUE(packed.ok()) << c.low << ", " << c.high;
    EXPECT_EQ(packed.value, c.expected) << c.low << ", " << c.high;
  }
  // A high part outside the signed 16-bit range -32768..32767 fails with kOverflowError instead of
  // wrapping.
  for (std::int32_t high : {32768, -32769, INT_MAX, INT_MIN}) {
    const Result<std::int32_t> packed = MakeLong(0, high);
    EXPECT_FALSE(packed.ok()) << high;
    EXPECT_EQ(packed.status.code, kOverflowError);
  }
}

TEST(StringFromAnsiPointer, ConvertsFromTheAnsiCodePage) {
  // A null pointer and an empty string both give an empty string.
  EXPECT_TRUE(StringFromAnsiPointer(nullptr).isEmpty());
  EXPECT_TRUE(StringFromAnsiPointer("").isEmpty());
  EXPECT_EQ(StringFromAnsiPointer("HL-DT-ST DVDRAM 1.00"), QStringLiteral("HL-DT-ST DVDRAM 1.00"));
  // Under code page 950 the same bytes convert to other characters; setting it back to 0 at the
  // end keeps later tests unaffected.
  setAnsiCodePage(950);
  EXPECT_EQ(StringFromAnsiPointer("\xA5\xFA\xBA\xD0\xBE\xF7 A1"), QStringLiteral("光碟機 A1"));
  setAnsiCodePage(0);
}

// With nothing loaded, each helper returns its failure value (-1, false or a zero handle) instead
// of acting.
TEST(HelpersWithoutLibraries, FailQuietly) {
  unloadBassLibraries();
  EXPECT_EQ(BytesToSeconds(1, 176400), -1.0f);
  EXPECT_FALSE(SetChannelPosition(1, 0));
  EXPECT_EQ(SetChannelSync(1, BASS_SYNC_END, 0, TrackEndSync, 0), 0u);
  EXPECT_EQ(StartEncoder(1, {"/bin/cat"}), 0u);
}

// --- Sync callbacks --------------------------------------------------------

struct RecordingReceiver : CDSyncReceiver {
  // One receiver call: 'n' for PlayNextTrack, 'e' for CDError, the channel, and whether it ran on
  // the application's thread.
  struct Call {
    char kind;
    DWORD channel;
    bool onMainThread;
  };
  std::vector<Call> calls;
  void PlayNextTrack(DWORD channel) override { record('n', channel); }
  void CDError(DWORD channel) override { record('e', channel); }
  void record(char kind, DWORD channel) {
    calls.push_back({kind, channel, QThread::currentThread() == qApp->thread()});
  }
};

// The limit only catches a hang on a loaded machine.
bool waitFor(const std::function<bool()> &done, int ms = 60000) {
  // Pumps events in slices of at most 20 ms with a 1 ms pause between them, until done() holds or
  // ms passes; returning done() again lets a success right at the limit count.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return done();
}

TEST(SyncCallbacks, ArriveOnTheMainThreadInOrder) {
  RecordingReceiver receiver;
  setCDSyncReceiver(&receiver);
  // Calls the sync callbacks from a thread of their own, as the library would; the first argument
  // is the sync handle and the second is the channel the receiver gets.
  std::thread library([] {
    TrackEndSync(11, 1, 0, reinterpret_cast<void *>(5));
    CDErrorSync(12, 2, 0, nullptr);
    TrackEndSync(13, 3, 0, nullptr);
  });
  library.join();
  // This is checked after join: if a callback had called the receiver directly, calls would
  // already hold entries here.
  EXPECT_TRUE(receiver.calls.empty()) << "a callback ran on the library's thread";
  ASSERT_TRUE(waitFor([&] { return receiver.calls.size() == 3; }));
  const char kinds[] = {'n', 'e', 'n'};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(receiver.calls[i].kind, kinds[i]);
    // Channels 1, 2 and 3 in call order show that the hand-over keeps the order in which the
    // callbacks ran.
    EXPECT_EQ(receiver.calls[i].channel, DWORD(i + 1));
    EXPECT_TRUE(receiver.calls[i].onMainThread);
  }
  setCDSyncReceiver(nullptr);
}

TEST(SyncCallbacks, NoticeQueuedBeforeTheReceiverLeftIsDropped) {
  RecordingReceiver receiver;
  setCDSyncReceiver(&receiver);
  std::thread([] { CDErrorSync(1, 9, 0, nullptr); }).join();
  // The receiver is cleared while the notice is still queued, so running events afterwards must
  // not reach it.
  setCDSyncReceiver(nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(receiver.calls.empty());
}

TEST(SyncCallbacks, EndOfARealStreamReadOnAnotherThread) {
  ASSERT_TRUE(loadBassLibraries(testing_support::buildDir()).ok());
  QTemporaryDir folder;
  const QString wav = folder.path() + QStringLiteral("/tone.wav");
  ASSERT_TRUE(testing_support::makeTone(wav, {44100, 2, 16, 1.0, 440.0}));
  const HSTREAM stream =
      bass().BASS_StreamCreateFile(FALSE, wav.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u);
  // 176400 bytes is one second of the 44100 Hz, 2-channel, 16-bit tone: 44100 * 2 * 2.
  EXPECT_FLOAT_EQ(BytesToSeconds(stream, 176400), 1.0f);
  // 88200 bytes is half a second; the position read later shows that the encoder calls left it
  // there.
  EXPECT_TRUE(SetChannelPosition(stream, 88200));
  // A missing encoder program and an empty argument list both give a zero handle.
  EXPECT_EQ(StartEncoder(stream, {folder.path().toStdString() + "/missing-encoder", "-"}), 0u);
  EXPECT_EQ(StartEncoder(stream, {}), 0u);
  const HENCODE encoder = StartEncoder(stream, {"/bin/cat"});
  EXPECT_NE(encoder, 0u);
  EXPECT_TRUE(bass().BASS_Encode_Stop(encoder));
  EXPECT_EQ(bass().BASS_ChannelGetPosition(stream), 88200u);
  RecordingReceiver receiver;
  setCDSyncReceiver(&receiver);
  // BASS_SYNC_ONETIME makes the end sync fire once; 4 is passed as the user value.
  ASSERT_NE(SetChannelSync(stream, BASS_SYNC_END | BASS_SYNC_ONETIME, 0, TrackEndSync, 4), 0u);
  // Decoding the whole stream on another thread makes the end sync fire there and not on the main
  // thread.
  std::thread reader([stream] {
    std::vector<char> buffer(20000);
    while (bass().BASS_ChannelIsActive(stream))
      bass().BASS_ChannelGetData(stream, buffer.data(), 20000);
  });
  reader.join();
  ASSERT_TRUE(waitFor([&] { return !receiver.calls.empty(); }));
  // One more round of events, so a second notice queued in error would show in the count below.
  QCoreApplication::processEvents();
  ASSERT_EQ(receiver.calls.size(), 1u);  // one-time
  EXPECT_EQ(receiver.calls[0].channel, stream);
  EXPECT_TRUE(receiver.calls[0].onMainThread);
  setCDSyncReceiver(nullptr);
  bass().BASS_StreamFree(stream);
  unloadBassLibraries();
}

}  // namespace
