// The rip driver against a scripted disc and scripted encoders: the order of
// its steps, its ends and the files it leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>

#include "cdwindow/ripcommandlines.h"
#include "cdwindow/ripdriver.h"
#include "common/id3v1.h"
#include "encoding/failurenotice.h"
#include "platform/shell/commandline.h"
#include "tests/support/fixtures.h"

using namespace varelune::cdwindow;
using varelune::CommandLine;
using varelune::ExitStatus;
using varelune::encoding::failureNotice;

namespace {

// One scripted track. samples are the bytes that read() hands out. A readErrorAt of 0 or more
// makes the first read whose end passes that offset return kReadFailed. endsShort ends the stream
// at half the samples with no error. opens set to false makes open() return 0.
struct FakeTrack {
  QByteArray samples;
  qint64 readErrorAt = -1;  // a read of this byte fails
  bool endsShort = false;   // the stream ends there without an error
  bool opens = true;
};

// As every real writer does: a new file takes the name only when whole.
bool replaceFile(const QString &path, const QByteArray &bytes) {
  // Writes to path plus ".part" and renames over path only if that write succeeded, so a file
  // already at path keeps its bytes when the write fails. Returns false if either step fails.
  const QString part = path + QStringLiteral(".part");
  return testing_support::writeFile(part, bytes) &&
         std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
}

// Per-handle state: the track read, the next byte offset, whether the stream has ended, and the
// piped encoder fed by its reads (0 for none).
struct Stream {
  int track = 0;
  qint64 position = 0;
  bool ended = false;
  std::uint32_t encoder = 0;
};

// The disc and the encoders in one: a piped encoder writes what the stream
// delivered into its output when the stream is freed.
class FakeAudio final : public RipSource, public RipEncoders {
 public:
  std::vector<FakeTrack> tracks;
  QSet<int> missingEncoderAt;  // 1-based count of encoder starts that fail
  bool programsSucceed = true;
  QSet<QString> absentPrograms;  // "Plugins/lpac": not there to be run
  // Holds every display() of a piped or waited command line, plus the "APE level" and "WMA
  // bitRate" markers, in call order. Tests check entries by position.
  std::vector<QString> commandLines;
  // Holds the track index of every open() call, including calls that return 0.
  std::vector<int> opened;
  int frees = 0;
  std::map<std::uint32_t, QByteArray> piped;  // encoder -> bytes received
  std::vector<std::uint32_t> abandoned;       // encoders ended without a file
  bool wmaWriteFails = false;
  bool apeFails = false;
  int channels = 2;  // what format() reports for every stream

  // Records the request first, then returns 0 for an index out of range or a track whose opens is
  // false. Otherwise it returns a fresh handle counting up from 1, so 0 only ever means failure.
  std::uint32_t open(int, int track) override {
    opened.push_back(track);
    if (track < 0 || track >= static_cast<int>(tracks.size()) || !tracks[track].opens) return 0;
    const std::uint32_t handle = next_++;
    streams_[handle] = Stream{track};
    return handle;
  }
  // Always succeeds with 16-bit samples and the channel count from the member; the limit test sets
  // 6 to exceed the stereo targets.
  bool format(std::uint32_t, int &channels, bool &eightBit) override {
    channels = this->channels;
    eightBit = false;
    return true;
  }
  bool active(std::uint32_t s) override { return streams_.count(s) && !streams_[s].ended; }
  // Copies bytes from the stream's position up to the end of length or of the track. Example:
  // 50000 bytes with readErrorAt 30000, read 20000 at a time: the first read returns 20000, and
  // the second would end at 40000, which passes 30000, so the stream ends and kReadFailed comes
  // back with nothing copied. Every copied byte is also appended to the stream's encoder, so a
  // piped encoder receives exactly what the driver received.
  std::uint32_t read(std::uint32_t s, char *buffer, std::uint32_t length) override {
    Stream &st = streams_.at(s);
    const FakeTrack &t = tracks[st.track];
    qint64 end = std::min<qint64>(st.position + length, t.samples.size());
    if (t.readErrorAt >= 0 && end > t.readErrorAt) {
      st.ended = true;
      return kReadFailed;
    }
    // Once a read reaches the half-way mark it is cut there. Example: 60000 bytes stop at 30000.
    if (t.endsShort && end >= t.samples.size() / 2) end = t.samples.size() / 2;
    const qint64 count = end - st.position;
    std::memcpy(buffer, t.samples.constData() + st.position, static_cast<size_t>(count));
    if (st.encoder) piped[st.encoder].append(buffer, count);
    st.position = end;
    // Ends the stream at the natural end or at the short cut, which turns active() false without
    // any error.
    if (end == t.samples.size() || (t.endsShort && end == t.samples.size() / 2)) st.ended = true;
    return static_cast<std::uint32_t>(count);
  }
  std::uint64_t position(std::uint32_t s) override { return streams_.at(s).position; }
  // Always reports the full track size, even for a stream that ends short, so the driver can tell
  // the stream fell short.
  std::uint64_t length(std::uint32_t s) override {
    return tracks[streams_.at(s).track].samples.size();
  }
  // Counts every call, even for an unknown handle. A stream that still has an encoder writes that
  // encoder's bytes to its recorded output through replaceFile, and only when programsSucceed. An
  // abandoned encoder has already been cleared to 0, so it writes nothing.
  void free(std::uint32_t s) override {
    ++frees;
    auto it = streams_.find(s);
    if (it == streams_.end()) return;
    // A failed program keeps nothing.
    if (it->second.encoder && programsSucceed)
      replaceFile(outputs_[it->second.encoder], piped[it->second.encoder]);
    streams_.erase(it);
  }

  // Counts starts from 1. A start listed in missingEncoderAt returns 0 and attaches no encoder.
  // Otherwise the encoder id is 1000 plus the count (the second start gives 1002) and the stream
  // feeds it from then on.
  std::uint32_t startPiped(std::uint32_t s, const CommandLine &line) override {
    commandLines.push_back(line.display());
    ++starts_;
    if (missingEncoderAt.contains(starts_)) return 0;
    const std::uint32_t encoder = 1000 + starts_;
    streams_.at(s).encoder = encoder;
    // The output is the one quoted argument.
    for (const QString &a : line.arguments())
      if (a.startsWith(QLatin1Char('/'))) outputs_[encoder] = a;
    return encoder;
  }
  // Records the encoder and detaches it from its stream, so the later free() makes no file.
  void abandonPiped(std::uint32_t s, std::uint32_t encoder) override {
    abandoned.push_back(encoder);
    streams_.at(s).encoder = 0;
  }
  bool pipedSucceeded(std::uint32_t) override { return programsSucceed; }
  // When programs fail, it writes nothing and returns a not-started status. Otherwise each
  // argument ending in ".wav" is copied whole into the last argument.
  ExitStatus runAndWait(const CommandLine &line) override {
    commandLines.push_back(line.display());
    const QStringList args = line.arguments();
    if (!programsSucceed) return ExitStatus::notStarted("missing");
    // Copies the WAV file to the output, as a stand-in encoder.
    for (const QString &a : args)
      if (a.endsWith(QStringLiteral(".wav")))
        replaceFile(args.last(), testing_support::readFile(a));
    return ExitStatus{ExitStatus::Kind::Exited, 0, {}};
  }
  // A program counts as missing only when its exact program string is in absentPrograms.
  bool programPresent(const CommandLine &line) override {
    return !absentPrograms.contains(line.program());
  }
  bool compressApe(const QString &wav, const QString &ape, int level) override {
    // The marker is recorded before the failure check, so a failing compression still shows in
    // commandLines.
    commandLines.push_back(QStringLiteral("APE %1").arg(level));
    // As the wrapper for the rip: a whole new file replaces an older one.
    if (apeFails) return false;
    return replaceFile(ape, testing_support::readFile(wav));
  }
  // Returns 0 when the output's folder does not exist. Otherwise handles from 1 gather bytes in
  // memory until closeWma.
  std::uint32_t openWma(int bitRate, const QString &path) override {
    commandLines.push_back(QStringLiteral("WMA %1").arg(bitRate));
    if (!QFileInfo(QFileInfo(path).path()).isDir()) return 0;
    wma_[++wmaNext_] = {path, {}};
    return wmaNext_;
  }
  bool writeWma(std::uint32_t e, const char *buffer, std::uint32_t length) override {
    // A failing write leaves the buffered bytes as they were.
    if (wmaWriteFails) return false;
    wma_.at(e).second.append(buffer, length);
    return true;
  }
  // Only closing makes a file, through replaceFile, so an abandoned or unclosed WMA encoder leaves
  // nothing on disk.
  bool closeWma(std::uint32_t e) override {
    const auto file = wma_.at(e);
    wma_.erase(e);
    return replaceFile(file.first, file.second);
  }
  // The encoder id goes into the same abandoned list as the piped encoders, and its buffered bytes
  // are dropped.
  void abandonWma(std::uint32_t e) override {
    abandoned.push_back(e);
    wma_.erase(e);
  }

 private:
  // Starts at 1 because open() uses 0 for failure.
  std::uint32_t next_ = 1;
  int starts_ = 0;
  std::map<std::uint32_t, Stream> streams_;
  std::map<std::uint32_t, QString> outputs_;
  std::map<std::uint32_t, std::pair<QString, QByteArray>> wma_;  // path, bytes
  std::uint32_t wmaNext_ = 0;
};

// Keeps every notice, bar value and label in order. pumpMessages counts calls and passes the new
// count to onPump, which tests use to set stop at a chosen moment; the driver then sees it through
// stopAsked.
class Recorder final : public RipObserver {
 public:
  QStringList notices;
  std::vector<int> bars;
  QStringList labels;
  int pumps = 0;
  bool stop = false;
  std::function<void(int)> onPump;  // the pump count

  void notice(const QString &m) override { notices << m; }
  void setProgressBar(int v) override { bars.push_back(v); }
  void setProgressLabel(const QString &t) override { labels << t; }
  void pumpMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  bool stopAsked() override { return stop; }
};

// Deterministic bytes that differ per seed: byte i is (7i + 31·seed) mod 256. Example: seed 1
// begins 31, 38, 45.
QByteArray samples(int bytes, int seed) {
  QByteArray data(bytes, '\0');
  for (int i = 0; i < bytes; ++i) data[i] = static_cast<char>((i * 7 + seed * 31) & 0xFF);
  return data;
}

class RipDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Gives three tracks of 50000, 60000 and 70000 bytes.
    for (int t = 0; t < 3; ++t) audio.tracks.push_back({samples(50000 + 10000 * t, t)});
    request.folder = dir.path();
    // All three are ticked and named by numbered item text, ripping into the temporary folder.
    for (int t = 0; t < 3; ++t)
      request.tracks.push_back({t + 1, t, true, QString::fromUtf8("音軌 %1").arg(t + 1)});
  }
  RipOutcome rip(int target) {
    request.options.target = target;
    // The WMA target has its own entry point and every other target number goes to ripTracks; the
    // one fake serves as both source and encoders.
    if (target == kWmaTarget) return ripTracksToWma(request, audio, audio, recorder);
    return ripTracks(request, audio, audio, recorder);
  }
  QString path(const QString &name) const { return dir.filePath(name); }
  // Hidden files are listed too, so a leftover dot-named temporary would show up in any
  // comparison.
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir dir;
  FakeAudio audio;
  Recorder recorder;
  RipRequest request;
};

// Reads a little-endian 32-bit value at offset at. Example: bytes 0x50 0xC3 0x00 0x00 give 50000.
qint32 le32(const QByteArray &b, int at) {
  return static_cast<qint32>(static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8 |
                             static_cast<quint8>(b[at + 2]) << 16 |
                             static_cast<quint8>(b[at + 3]) << 24);
}

// Unticking the second item means only tracks 0 and 2 are opened. In the 44-byte WAV header,
// offset 40 holds the data size, offset 4 the data size plus 36, offset 24 the rate 44100, and
// offset 28 the byte rate 176400 = 44100 × 2 channels × 2 bytes.
TEST_F(RipDriverTest, WavOutputsHoldTheTrackAndHeadersCountTheBytesWritten) {
  request.tracks[1].checked = false;
  EXPECT_EQ(rip(0), RipOutcome::Finished);
  EXPECT_EQ(files(),
            (QStringList{QString::fromUtf8("音軌 1.wav"), QString::fromUtf8("音軌 3.wav")}));
  const QByteArray wav = testing_support::readFile(path(QString::fromUtf8("音軌 3.wav")));
  EXPECT_EQ(wav.mid(44), audio.tracks[2].samples);
  EXPECT_EQ(le32(wav, 40), audio.tracks[2].samples.size());
  EXPECT_EQ(le32(wav, 4), audio.tracks[2].samples.size() + 36);
  EXPECT_EQ(le32(wav, 24), 44100);
  EXPECT_EQ(le32(wav, 28), 176400);
  EXPECT_EQ(audio.opened, (std::vector<int>{0, 2}));
  // The bar drops to 0 after every item, ticked or not.
  EXPECT_EQ(std::count(recorder.bars.begin(), recorder.bars.end(), 0), 3);
  EXPECT_TRUE(recorder.notices.isEmpty());
}

// A read failing past 30000 bytes of the first track fails the rip with one read notice. The older
// file keeps its bytes, and no partial or ".part" file is left, so exactly one file remains.
TEST_F(RipDriverTest, AnOlderWavIsReplacedOnlyByAWholeOne) {
  testing_support::writeFile(path(QString::fromUtf8("音軌 1.wav")), "old file");
  audio.tracks[0].readErrorAt = 30000;
  EXPECT_EQ(rip(0), RipOutcome::Failed);
  EXPECT_EQ(recorder.notices, QStringList{cannotReadDeviceNotice()});
  EXPECT_EQ(testing_support::readFile(path(QString::fromUtf8("音軌 1.wav"))), "old file");
  EXPECT_EQ(files().size(), 1);
}

TEST_F(RipDriverTest, StopDuringTheSecondTrack) {
  int pumpsAtTrack2 = -1;
  // Notes the pump count once the second track has been opened and asks to stop on the following
  // pump, so the stop lands mid-track.
  recorder.onPump = [&](int pumps) {
    if (audio.opened.size() == 2 && pumpsAtTrack2 < 0) pumpsAtTrack2 = pumps;
    if (pumpsAtTrack2 > 0 && pumps == pumpsAtTrack2 + 1) recorder.stop = true;
  };
  EXPECT_EQ(rip(0), RipOutcome::Cancelled);
  EXPECT_EQ(audio.opened.size(), 2u);
  const QByteArray first = testing_support::readFile(path(QString::fromUtf8("音軌 1.wav")));
  EXPECT_EQ(first.mid(44), audio.tracks[0].samples);
  // The cut track is no file, and the third never starts.
  EXPECT_EQ(files(), QStringList{QString::fromUtf8("音軌 1.wav")});
  EXPECT_TRUE(recorder.notices.isEmpty());
}

TEST_F(RipDriverTest, AMissingEncoderFailsItsTrackAndTheRipGoesOn) {
  // The second encoder start fails, so with target 5 only track 2 fails and gets a failure notice
  // for its file; tracks 1 and 3 are still ripped.
  audio.missingEncoderAt = {2};
  EXPECT_EQ(rip(5), RipOutcome::Failed);
  EXPECT_EQ(recorder.notices, QStringList{failureNotice(QString::fromUtf8("音軌 2.Flac"), {})});
  EXPECT_EQ(files(),
            (QStringList{QString::fromUtf8("音軌 1.Flac"), QString::fromUtf8("音軌 3.Flac")}));
  EXPECT_EQ(audio.opened, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(audio.frees, 3);  // the failed track's stream too
}

// Every target's limits are checked before its encoder runs; a stream
// beyond them (CD audio never is) ends the rip with the cause and the file.
TEST_F(RipDriverTest, AStreamBeyondTheTargetsLimitsIsRefusedBeforeItsEncoder) {
  struct Case {
    int target;
    const char *file;
    const char *cause;
  } cases[] = {{1, "音軌 1.mp3", "MP3 格式最多只能保存 2 個聲道，來源有 6 個聲道"},
               {3, "音軌 1.Ape", "APE 格式最多只能保存 2 個聲道，來源有 6 個聲道"}};
  // Each case sets six channels and expects exactly one more free, for the one stream opened
  // before the refusal, with no file made.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    recorder.notices.clear();
    audio.channels = 6;
    const int frees = audio.frees;
    EXPECT_EQ(rip(c.target), RipOutcome::Failed);
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_TRUE(recorder.notices.first().startsWith(ripErrorNotice()));
    EXPECT_TRUE(recorder.notices.first().contains(QString::fromUtf8(c.file)));
    EXPECT_TRUE(recorder.notices.first().contains(QString::fromUtf8(c.cause)));
    EXPECT_EQ(files(), QStringList());
    EXPECT_EQ(audio.frees, frees + 1);
  }
}

TEST_F(RipDriverTest, AReadErrorMidTrackIsAFailureNotAShortTrack) {
  struct Case {
    int target;
    bool error;  // a failed read, else a stream that ends early
  };
  for (const Case c : {Case{1, true}, Case{1, false}, Case{7, true}, Case{3, false}, Case{9, true},
                       Case{9, false}, Case{0, false}}) {
    // Every case starts from an empty folder, a new recorder and a new fake, so counts cover only
    // that case.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    recorder = Recorder();
    audio = FakeAudio();
    for (int t = 0; t < 3; ++t) audio.tracks.push_back({samples(50000 + 10000 * t, t)});
    // Track 2 either fails a read past 25000 bytes or ends quietly at half of its 60000 bytes.
    // Both must fail the rip with the read notice and leave track 3 unopened.
    audio.tracks[1].readErrorAt = c.error ? 25000 : -1;
    audio.tracks[1].endsShort = !c.error;
    EXPECT_EQ(rip(c.target), RipOutcome::Failed) << c.target;
    EXPECT_EQ(recorder.notices, QStringList{cannotReadDeviceNotice()}) << c.target;
    // The first track stays; the broken one leaves nothing, temporary WAV included.
    EXPECT_EQ(files().size(), 1) << c.target << " " << files().join(u',').toStdString();
    EXPECT_EQ(audio.opened.size(), 2u) << c.target;
  }
}

TEST_F(RipDriverTest, WavInputTargetsRemoveTheirTemporaryWavAndKeepAUsersWav) {
  // A WAV with the first output's base name and an older APE output exist beforehand. Each of
  // targets 3, 7 and 8 must still write all three outputs.
  testing_support::writeFile(path(QString::fromUtf8("音軌 1.wav")), "the user's own");
  testing_support::writeFile(path(QString::fromUtf8("音軌 2.Ape")), "older output");
  for (int target : {3, 7, 8}) {
    recorder = Recorder();
    audio.commandLines.clear();
    EXPECT_EQ(rip(target), RipOutcome::Finished) << target;
    const QString ext = QString::fromLatin1(ripTarget(target)->extension);
    for (int t = 0; t < 3; ++t) {
      const QByteArray made =
          testing_support::readFile(path(QString::fromUtf8("音軌 %1").arg(t + 1) + ext));
      // The fake encoders copy their WAV input, so each output past 44 bytes equals the track's
      // samples.
      EXPECT_EQ(made.mid(44), audio.tracks[t].samples) << target;
    }
  }
  EXPECT_EQ(testing_support::readFile(path(QString::fromUtf8("音軌 1.wav"))), "the user's own");
  // The WAV file the encoder read is a hidden temporary of the rip's beside
  // the output, never a name of the user's, and gone after.
  const QString line = audio.commandLines.at(0);
  const QString head = QStringLiteral("Plugins/TtaEnc -e \"") + path(QStringLiteral(".vl-"));
  const QString tail =
      QStringLiteral(".wav\" -o \"") + path(QString::fromUtf8("音軌 1.Tta")) + u'"';
  EXPECT_TRUE(line.startsWith(head) && line.endsWith(tail) &&
              line.size() == head.size() + 6 + tail.size())
      << line.toStdString();
  // The count is one user WAV plus three outputs for each of three targets. The older APE output
  // is among the replaced ones, and no temporary WAV remains.
  EXPECT_EQ(files().size(), 1 + 3 * 3);
}

TEST_F(RipDriverTest, FailingProgramsFailEachTrackWithItsFileAndLeaveNothing) {
  // With every program failing, each of targets 13, 1 and 7 opens all three tracks, gives one
  // failure notice per track in order, and leaves no file.
  audio.programsSucceed = false;
  for (int target : {13, 1, 7}) {
    recorder = Recorder();
    audio.opened.clear();
    EXPECT_EQ(rip(target), RipOutcome::Failed) << target;
    // Every ticked track was tried, and each one that failed is named.
    const QString ext = QString::fromLatin1(ripTarget(target)->extension);
    QStringList told;
    for (int t = 1; t <= 3; ++t)
      told << failureNotice(QString::fromUtf8("音軌 %1").arg(t) + ext, {});
    EXPECT_EQ(recorder.notices, told) << target;
    EXPECT_EQ(audio.opened, (std::vector<int>{0, 1, 2})) << target;
  }
  EXPECT_EQ(files(), QStringList());
}

// A target whose program is not here is told for each ticked track, with
// the cause, before the disc is read for it.
TEST_F(RipDriverTest, AMissingProgramIsNamedAsTheCauseBeforeTheDiscIsRead) {
  const struct {
    int target;
    const char *program;
    const char *cause;
  } rows[] = {{13, "Plugins/lpac", "此系統沒有 PAC 格式的編碼器。"},
              {1, "Plugins/LAME", "此系統沒有 MP3 格式的編碼器。"},
              {8, "Plugins/TtaEnc", "此系統沒有 TTA 格式的編碼器。"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.target);
    recorder = Recorder();
    audio.opened.clear();
    audio.absentPrograms = {QLatin1String(row.program)};
    // Only tracks 1 and 3 are ticked. Each must get the rip error notice followed by the file line
    // and the cause line, and no stream may be opened.
    request.tracks[1].checked = false;
    EXPECT_EQ(rip(row.target), RipOutcome::Failed);
    const QString ext = QString::fromLatin1(ripTarget(row.target)->extension);
    ASSERT_EQ(recorder.notices.size(), 2);
    for (int i = 0; i < 2; ++i) {
      const QString file = QString::fromUtf8("音軌 %1").arg(i == 0 ? 1 : 3) + ext;
      EXPECT_EQ(recorder.notices[i], ripErrorNotice() + QString::fromUtf8("\n檔案：") + file +
                                         QString::fromUtf8("\n原因：") +
                                         QString::fromUtf8(row.cause));
    }
    EXPECT_TRUE(audio.opened.empty());
    EXPECT_EQ(files(), QStringList());
  }
}

// Track 2 alone, with or without an older output of its name, ends in a
// read error, a stop or a failed encoder.
TEST_F(RipDriverTest, AnOlderOutputSurvivesEveryEndButAWholeTrack) {
  enum End { ReadError, Stop, EncoderFails };
  struct Case {
    int target;
    End end;
  };
  const QByteArray older("the older output, byte for byte");
  // Every case ticks only track 2 of three 600000-byte tracks. The stop comes on the third pump.
  // EncoderFails sets all three failure switches, so whichever encoder path the target uses fails.
  for (const Case c :
       {Case{0, ReadError}, Case{0, Stop}, Case{1, ReadError}, Case{1, Stop}, Case{1, EncoderFails},
        Case{3, ReadError}, Case{3, Stop}, Case{3, EncoderFails}, Case{7, ReadError}, Case{7, Stop},
        Case{7, EncoderFails}, Case{9, ReadError}, Case{9, Stop}, Case{9, EncoderFails}}) {
    for (const bool hadOlder : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "target " << c.target << " end " << c.end << " older " << hadOlder);
      QDir(dir.path()).removeRecursively();
      QDir().mkpath(dir.path());
      recorder = Recorder();
      audio = FakeAudio();
      for (int t = 0; t < 3; ++t) audio.tracks.push_back({samples(600000, t)});
      for (int t = 0; t < 3; ++t) request.tracks[t].checked = t == 1;
      const QString output =
          path(QString::fromUtf8("音軌 2") + QString::fromLatin1(ripTarget(c.target)->extension));
      if (hadOlder) testing_support::writeFile(output, older);
      if (c.end == ReadError) audio.tracks[1].readErrorAt = 300000;
      if (c.end == Stop) recorder.onPump = [&](int pumps) { recorder.stop = pumps == 3; };
      if (c.end == EncoderFails) {
        audio.programsSucceed = false;
        audio.apeFails = true;
        audio.wmaWriteFails = true;
      }
      const RipOutcome outcome = rip(c.target);
      EXPECT_EQ(outcome, c.end == Stop ? RipOutcome::Cancelled : RipOutcome::Failed);
      EXPECT_EQ(recorder.notices,
                c.end == Stop ? QStringList()
                              : QStringList{c.end == ReadError ? cannotReadDeviceNotice()
                                                               : failureNotice(output, {})});
      const QString name = QFileInfo(output).fileName();
      if (hadOlder) {
        EXPECT_EQ(files(), QStringList{name});
        EXPECT_EQ(testing_support::readFile(output), older);
      } else {
        EXPECT_EQ(files(), QStringList());
      }
      // The encoders fed by the stream end without a file, never with a cut one.
      const bool fed = c.target == 1 || c.target == 9;
      const bool abandon = fed && (c.end == ReadError || c.end == Stop ||
                                   (c.target == kWmaTarget && c.end == EncoderFails));
      EXPECT_EQ(audio.abandoned.size(), abandon ? 1u : 0u);
    }
  }
}

TEST_F(RipDriverTest, NamesAreSafeAndDistinctInsideTheFolder) {
  request.tracks[0].text = QStringLiteral("../x");
  request.tracks[1].text = QStringLiteral("../x");
  request.tracks[2].text = QString();
  // Both "../x" titles become "-x", the second with " (2)" added, and the empty text gets the
  // track-number name.
  EXPECT_EQ(rip(1), RipOutcome::Finished);
  // The leading full stops go: no hidden file.
  EXPECT_EQ(files(), (QStringList{QStringLiteral("-x (2).mp3"), QStringLiteral("-x.mp3"),
                                  QString::fromUtf8("音軌 3.mp3")}));
}

TEST_F(RipDriverTest, Id3TagsGoIntoEveryMp3AfterItsEncoder) {
  // Fields in order are the flag, title, artist, album, year, comment and genre 255. The ID3v1 tag
  // is the last 128 bytes: "TAG", then the title from offset 3, with the genre in byte 127.
  request.tags = {true,
                  QStringLiteral("Title"),
                  QStringLiteral("Artist"),
                  QStringLiteral("Album"),
                  QStringLiteral("2005"),
                  QStringLiteral("Note"),
                  255};
  EXPECT_EQ(rip(1), RipOutcome::Finished);
  for (int t = 1; t <= 3; ++t)
    EXPECT_EQ(varelune::HasID3v1Tag(path(QString::fromUtf8("音軌 %1.mp3").arg(t))), 1);
  const QByteArray tag =
      testing_support::readFile(path(QString::fromUtf8("音軌 1.mp3"))).right(128);
  EXPECT_EQ(tag.mid(3, 5), "Title");
  EXPECT_EQ(static_cast<quint8>(tag[127]), 255);
  // Another target never gets a tag.
  EXPECT_EQ(rip(5), RipOutcome::Finished);
  EXPECT_EQ(varelune::HasID3v1Tag(path(QString::fromUtf8("音軌 1.Flac"))), 0);
}

TEST_F(RipDriverTest, AStreamThatCannotBeOpenedEndsTheRipAndKeepsEarlierOutputs) {
  // The third track cannot be opened, so the rip fails with the read notice and keeps the first
  // two outputs.
  audio.tracks[2].opens = false;
  EXPECT_EQ(rip(0), RipOutcome::Failed);
  EXPECT_EQ(files().size(), 2);
  EXPECT_EQ(recorder.notices, QStringList{cannotReadDeviceNotice()});
}

TEST_F(RipDriverTest, WmaRipWritesEachTrackAndStopsAtTheSecond) {
  // With main option 0 the WMA encoder is opened at 128000 bits per second, and each file holds
  // exactly the samples written.
  request.options.main = 0;
  EXPECT_EQ(rip(kWmaTarget), RipOutcome::Finished);
  EXPECT_EQ(audio.commandLines.front(), QStringLiteral("WMA 128000"));
  EXPECT_EQ(testing_support::readFile(path(QString::fromUtf8("音軌 2.Wma"))),
            audio.tracks[1].samples);

  QDir(dir.path()).removeRecursively();
  QDir().mkpath(dir.path());
  audio = FakeAudio();
  for (int t = 0; t < 3; ++t) audio.tracks.push_back({samples(600000, t)});
  recorder = Recorder();
  // Stops as soon as the second track is opened. The first file stays whole at 600000 bytes and
  // the second encoder is abandoned.
  recorder.onPump = [&](int) {
    if (audio.opened.size() == 2) recorder.stop = true;
  };
  EXPECT_EQ(rip(kWmaTarget), RipOutcome::Cancelled);
  EXPECT_EQ(testing_support::readFile(path(QString::fromUtf8("音軌 1.Wma"))).size(), 600000);
  // The cut track leaves nothing, and the third never starts.
  EXPECT_FALSE(QFile::exists(path(QString::fromUtf8("音軌 2.Wma"))));
  EXPECT_FALSE(QFile::exists(path(QString::fromUtf8("音軌 3.Wma"))));
  EXPECT_EQ(audio.abandoned.size(), 1u);
}

TEST_F(RipDriverTest, ProgressOfEachBlock) {
  // A single 40000-byte track gives two progress steps: labels "50 %" and "100 %", then bars 50
  // and 100, with a final 0 after the item.
  audio.tracks = {{samples(40000, 0)}};
  request.tracks.resize(1);
  EXPECT_EQ(rip(0), RipOutcome::Finished);
  EXPECT_EQ(recorder.labels, (QStringList{QStringLiteral("50 %"), QStringLiteral("100 %")}));
  EXPECT_EQ(recorder.bars, (std::vector<int>{50, 100, 0}));
}

}  // namespace
