// FLAC sources as the decode streams read them, at 16, 24 and 32 bits (the
// last through the flac program): bytes after the last frame (a tag,
// padding) are no damage once the stated samples check out; a wrong
// signature, a count other than the frames hold, damage with a tag behind
// it, damage that only a frame's own CRC or its header's tells, and frames
// in another format than the file states are refused. The
// waits for the flac program serve the caller's wait proc, which may give
// them up.

#include "platform/audio/bass.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/flacfixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace flac = testing_support::flac;
using audio_testing::Outcome;
using audio_testing::readAll;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

QString q(const char *text) {
  return QString::fromUtf8(text);
}

HSTREAM openAtSourceDepth(const QString &path) {
  return BASS_FLAC_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0,
                                    BASS_STREAM_DECODE | VARELUNE_STREAM_SOURCE_DEPTH);
}

const char *rawFormat(int bits) {
  return bits == 16 ? "s16le" : bits == 24 ? "s24le" : "s32le";
}

class FlacSource : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)); }
  void TearDown() override { BASS_Free(); }

  // The tone's FLAC at `bits`, edited, as a file of this test.
  QString edited(int bits, const std::function<void(QByteArray &)> &edit) {
    EXPECT_TRUE(flac::Tones::get().made(bits)) << "fixture not made";
    QByteArray bytes = readFile(flac::Tones::get().flac(bits));
    edit(bytes);
    const QString path = dir.path() + QStringLiteral("/edited%1.flac").arg(++count_);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }

  QTemporaryDir dir;

 private:
  int count_ = 0;
};

// ---- After the last frame ---------------------------------------------------

struct TailCase {
  flac::Tail tail;
  int bits;
};

void PrintTo(const TailCase &c, std::ostream *out) {
  *out << c.tail.name << " after " << c.bits << " bits";
}

class AfterTheLastFrame : public FlacSource, public ::testing::WithParamInterface<TailCase> {};

TEST_P(AfterTheLastFrame, EverySampleComesOutAndTheStreamEndsWhole) {
  const TailCase &c = GetParam();
  const QString path = edited(c.bits, [&](QByteArray &bytes) { bytes += c.tail.bytes(); });
  // The flac program itself calls such a file damaged.
  EXPECT_NE(testing_support::run(q("flac"), {q("-t"), q("-s"), path}).exitCode, 0);
  const HSTREAM stream = openAtSourceDepth(path);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  const Outcome outcome = readAll(stream);
  EXPECT_EQ(outcome.error, DWORD{BASS_OK});
  const QByteArray expected =
      testing_support::decodeWithFfmpeg(flac::Tones::get().wav(c.bits), q(rawFormat(c.bits)));
  ASSERT_EQ(expected.size(), 44100 * 2 * c.bits / 8);
  EXPECT_EQ(outcome.bytes.size(), expected.size());
  EXPECT_TRUE(outcome.bytes == expected) << "not the tone's samples";
  BASS_StreamFree(stream);
}

std::vector<TailCase> tailCases() {
  std::vector<TailCase> cases;
  for (const flac::Tail &tail : flac::tails())
    for (int bits : {16, 24, 32}) cases.push_back({tail, bits});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Flac, AfterTheLastFrame, ::testing::ValuesIn(tailCases()),
                         [](const auto &info) {
                           return std::string(info.param.tail.name) + "After" +
                                  std::to_string(info.param.bits) + "Bits";
                         });

// Going back restarts the flac program; going on reads past what is skipped.
TEST_F(FlacSource, ThirtyTwoBitsSeekBothWays) {
  ASSERT_TRUE(flac::Tones::get().made(32));
  const QByteArray expected =
      testing_support::decodeWithFfmpeg(flac::Tones::get().wav(32), q(rawFormat(32)));
  const HSTREAM stream = openAtSourceDepth(flac::Tones::get().flac(32));
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  QByteArray block(8000, '\0');
  for (const QWORD position : {QWORD{200000}, QWORD{8000}, QWORD{0}, QWORD{300000}}) {
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, position)) << position;
    ASSERT_EQ(BASS_ChannelGetData(stream, block.data(), DWORD(block.size())), DWORD(block.size()));
    EXPECT_TRUE(block == expected.mid(qsizetype(position), block.size())) << position;
  }
  BASS_StreamFree(stream);
}

// ---- What the file states against what its frames hold ---------------------

struct Fault {
  const char *name;
  void (*edit)(QByteArray &);
};

const Fault kFaults[] = {
    // Every frame's CRC holds: only the signature or the count tells.
    {"WrongSignature", [](QByteArray &b) { flac::spoilSignature(b); }},
    {"MoreSamplesStatedNoSignature",
     [](QByteArray &b) {
       flac::clearSignature(b);
       flac::setStatedSamples(b, flac::statedSamples(b) + 1000);
     }},
    {"FewerSamplesStatedNoSignature",
     [](QByteArray &b) {
       flac::clearSignature(b);
       flac::setStatedSamples(b, flac::statedSamples(b) - 1000);
     }},
    // Damage inside the audio stays damage with a tag behind it.
    {"ChangedByteThenTag",
     [](QByteArray &b) {
       b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5A);
       b += flac::id3v1Tag();
     }},
    {"CutThenTag",
     [](QByteArray &b) {
       b.chop(300);
       b += flac::id3v1Tag();
     }},
    // No signature to fall back on: each frame's own checks must tell.
    {"ChangedByteNoSignature",
     [](QByteArray &b) {
       flac::clearSignature(b);
       b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5A);
     }},
    {"ChangedFrameCrcNoSignature",
     [](QByteArray &b) {
       flac::clearSignature(b);
       const std::vector<qsizetype> bounds = flac::frameBounds(b);
       ASSERT_GE(bounds.size(), 4u);
       const qsizetype end = bounds[bounds.size() / 2];
       b[end - 1] = char(b[end - 1] ^ 0x01);
     }},
    {"ChangedLastFrameCrcNoSignature",
     [](QByteArray &b) {
       flac::clearSignature(b);
       b[b.size() - 2] = char(b[b.size() - 2] ^ 0x80);
     }},
    // The frame's number: only the header's CRC-8 tells.
    {"ChangedFrameHeaderNoSignature",
     [](QByteArray &b) {
       flac::clearSignature(b);
       const std::vector<qsizetype> bounds = flac::frameBounds(b);
       ASSERT_GE(bounds.size(), 4u);
       const qsizetype start = bounds[bounds.size() / 2];
       b[start + 4] = char(b[start + 4] ^ 0x01);
     }},
};

struct FaultCase {
  Fault fault;
  int bits;
};

void PrintTo(const FaultCase &c, std::ostream *out) {
  *out << c.fault.name << " at " << c.bits << " bits";
}

class StatedAgainstHeld : public FlacSource, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StatedAgainstHeld, IsRefusedAsDamaged) {
  const FaultCase &c = GetParam();
  const QString path = edited(c.bits, c.fault.edit);
  const HSTREAM stream = openAtSourceDepth(path);
  if (stream == 0) {
    EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DAMAGED});
    return;
  }
  const Outcome outcome = readAll(stream);
  EXPECT_EQ(outcome.error, DWORD{BASS_ERROR_DAMAGED});
  EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  BASS_StreamFree(stream);
}

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  for (const Fault &fault : kFaults)
    for (int bits : {16, 24, 32}) cases.push_back({fault, bits});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Flac, StatedAgainstHeld, ::testing::ValuesIn(faultCases()),
                         [](const auto &info) {
                           return std::string(info.param.fault.name) + "At" +
                                  std::to_string(info.param.bits) + "Bits";
                         });

// ---- Frames in another format than the file states -------------------------

struct Mixed {
  const char *name;
  // The frames of a second tone of this shape follow the first's; none:
  // the first alone, its STREAMINFO edited.
  flac::Tone second;
  bool appended;
  void (*edit)(QByteArray &);
};

const Mixed kMixed[] = {
    {"StatesOneChannel", {}, false, [](QByteArray &b) { flac::setStatedChannels(b, 1); }},
    {"StatesAnotherRate", {}, false, [](QByteArray &b) { flac::setStatedRate(b, 48000); }},
    {"StatesAnotherDepth", {}, false, [](QByteArray &b) { flac::setStatedBits(b, 24); }},
    {"RateChangesPartWay", {48000, 2, 16, 1.0}, true, nullptr},
    {"ChannelsChangePartWay", {44100, 1, 16, 1.0}, true, nullptr},
    {"DepthChangesPartWay", {44100, 2, 24, 1.0}, true, nullptr},
};

void PrintTo(const Mixed &m, std::ostream *out) {
  *out << m.name;
}

class MixedFormat : public FlacSource, public ::testing::WithParamInterface<Mixed> {};

TEST_P(MixedFormat, IsRefusedWithItsOwnError) {
  const Mixed &m = GetParam();
  QByteArray second;
  if (m.appended) {
    const QString wav = dir.path() + q("/second.wav");
    const QString flacFile = dir.path() + q("/second.flac");
    ASSERT_TRUE(flac::make(wav, flacFile, m.second));
    second = readFile(flacFile);
  }
  const QString path = edited(16, [&](QByteArray &bytes) {
    if (m.edit) m.edit(bytes);
    if (!m.appended) return;
    // The count covers both parts, so that the second is within the audio.
    flac::clearSignature(bytes);
    flac::setStatedSamples(bytes, flac::statedSamples(bytes) + flac::statedSamples(second));
    bytes += flac::frames(second);
  });
  EXPECT_NE(testing_support::run(q("flac"), {q("-t"), q("-s"), path}).exitCode, 0)
      << "the flac program takes the fixture as whole";
  for (const DWORD depth : {DWORD{0}, DWORD{VARELUNE_STREAM_SOURCE_DEPTH}}) {
    const HSTREAM stream = BASS_FLAC_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0,
                                                      BASS_STREAM_DECODE | depth);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    const Outcome outcome = readAll(stream);
    EXPECT_EQ(outcome.error, DWORD{BASS_ERROR_MIXED}) << "depth flag " << depth;
    // Nothing after the first frame of the other format.
    EXPECT_LE(outcome.bytes.size(), 44100 * 2 * (depth ? 3 : 2));
    BASS_StreamFree(stream);
  }
}

INSTANTIATE_TEST_SUITE_P(Flac, MixedFormat, ::testing::ValuesIn(kMixed),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Waiting for the flac program ------------------------------------------

// Counts its calls on its thread and gives the wait up after `patience`.
struct WaitRecord {
  int calls = 0;
  int patience = 0;
  std::thread::id thread;
  bool otherThread = false;
};

BOOL recordWait(void *user) {
  auto *record = static_cast<WaitRecord *>(user);
  if (std::this_thread::get_id() != record->thread) record->otherThread = true;
  return ++record->calls < record->patience ? TRUE : FALSE;
}

class ProgramWait : public FlacSource, public ::testing::WithParamInterface<qint64> {
 protected:
  void TearDown() override {
    VareluneBass_SetWaitProc(nullptr, nullptr);
    qunsetenv("VARELUNE_FLAC_DECODER");
    FlacSource::TearDown();
  }
};

class ProgramWaitEnds : public FlacSource {
 protected:
  void TearDown() override {
    VareluneBass_SetWaitProc(nullptr, nullptr);
    qunsetenv("VARELUNE_FLAC_DECODER");
    FlacSource::TearDown();
  }
  // The tone at 32 bits with neither a count nor a signature: only what
  // the program's output holds can tell a cut.
  QString uncountedDeepTone() {
    return edited(32, [](QByteArray &bytes) {
      flac::clearSignature(bytes);
      flac::setStatedSamples(bytes, 0);
    });
  }
};

// A flac that stops writing, before its header (0) or in the samples: the
// wait serves the proc on the caller's thread, the proc's FALSE ends it,
// and the program with it.
TEST_P(ProgramWait, GivenUpEndsTheProgram) {
  ASSERT_TRUE(flac::Tones::get().made(32));
  const QString standIn = flac::writeHangingDecoder(dir.path(), GetParam());
  ASSERT_FALSE(standIn.isEmpty());
  qputenv("VARELUNE_FLAC_DECODER", QFile::encodeName(standIn));
  WaitRecord record;
  record.patience = 30;
  record.thread = std::this_thread::get_id();
  VareluneBass_SetWaitProc(&recordWait, &record);

  // Should the wait not end, the stand-in is ended from here, so that a
  // fault fails the test rather than hanging it.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 6000 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) ::kill(pid_t(flac::standInPid(standIn)), SIGKILL);
  });
  const HSTREAM stream = openAtSourceDepth(flac::Tones::get().flac(32));
  Outcome outcome;
  if (stream != 0) outcome = readAll(stream);
  done = true;
  watchdog.join();

  const qint64 pid = flac::standInPid(standIn);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(flac::running(pid)) << "the stand-in still runs";
  EXPECT_EQ(record.calls, record.patience) << "the wait was not given up by the proc";
  EXPECT_FALSE(record.otherThread);
  if (GetParam() == 0) {
    EXPECT_EQ(stream, 0u) << "opened without a header";
  } else {
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_LT(outcome.bytes.size(), GetParam());
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    BASS_StreamFree(stream);
  }
}

INSTANTIATE_TEST_SUITE_P(Flac, ProgramWait, ::testing::Values(qint64{0}, qint64{100000}),
                         [](const auto &info) {
                           return info.param == 0 ? std::string("BeforeItsHeader")
                                                  : std::string("InItsSamples");
                         });

// Output that ends inside a sample frame (the header's length is even, the
// frames eight bytes) is cut, however the program ends.
TEST_F(ProgramWaitEnds, OutputCutInsideAFrameIsDamage) {
  const QString standIn = flac::writeEndingDecoder(dir.path(), 100003, 0);
  ASSERT_FALSE(standIn.isEmpty());
  qputenv("VARELUNE_FLAC_DECODER", QFile::encodeName(standIn));
  const HSTREAM stream = openAtSourceDepth(uncountedDeepTone());
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  const Outcome outcome = readAll(stream);
  EXPECT_EQ(outcome.error, DWORD{BASS_ERROR_DAMAGED});
  EXPECT_LT(outcome.bytes.size(), 100003);
  BASS_StreamFree(stream);
}

// A program that lingers after its last sample: its end is awaited with the
// proc served every ten milliseconds, not at every look.
TEST_F(ProgramWaitEnds, EndIsAwaitedAtTheWaitProcsPace) {
  constexpr int kLingerMs = 1000;
  const QString standIn = flac::writeEndingDecoder(dir.path(), -1, kLingerMs);
  ASSERT_FALSE(standIn.isEmpty());
  qputenv("VARELUNE_FLAC_DECODER", QFile::encodeName(standIn));
  const QString path = uncountedDeepTone();
  WaitRecord record;
  record.patience = 1 << 30;
  record.thread = std::this_thread::get_id();
  VareluneBass_SetWaitProc(&recordWait, &record);
  const auto started = std::chrono::steady_clock::now();
  const HSTREAM stream = openAtSourceDepth(path);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  const Outcome outcome = readAll(stream);
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
  EXPECT_EQ(outcome.error, DWORD{BASS_OK});
  EXPECT_EQ(outcome.bytes.size(), 44100 * 2 * 4);
  EXPECT_GE(tookMs, kLingerMs);
  EXPECT_LE(record.calls, tookMs / 10 * 3 / 2 + 5) << tookMs << " ms";
  EXPECT_FALSE(record.otherThread);
  BASS_StreamFree(stream);
}

}  // namespace
