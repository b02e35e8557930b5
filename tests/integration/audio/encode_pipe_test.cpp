// Outside encoders fed on their standard input by BassEnc.Dll: the real
// encoders the program ships, and a recorder that shows the exact bytes.

#include "platform/audio/bass.h"
#include "platform/audio/bassenc.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <mutex>

using namespace audio_testing;
using testing_support::readFile;

namespace {

// A NULL-terminated argument vector that owns its texts.
class Argv {
 public:
  // The texts are all converted first and their pointers collected in a second pass, once texts_
  // has stopped growing, and a null pointer ends the list.
  Argv(std::initializer_list<QString> args) {
    for (const QString &arg : args) texts_.push_back(arg.toUtf8());
    for (const QByteArray &text : texts_) pointers_.push_back(text.constData());
    pointers_.push_back(nullptr);
  }
  // The pointers stay valid only while this Argv lives, so each test keeps its Argv alive until
  // BASS_Encode_Start has returned.
  const char *const *get() const { return pointers_.data(); }

 private:
  std::vector<QByteArray> texts_;
  std::vector<const char *> pointers_;
};

// Children of this process that have ended but were never waited for.
int zombieChildren() {
  // Each /proc entry's stat is read, and the state and parent fields are taken from after the last
  // ')', because the command name inside the parentheses may itself hold ')' or blanks. For
  // example, "1234 (cat) Z 999 ..." gives the fields "Z" and "999". Entries whose stat holds no
  // ')' are skipped, which covers names that are not processes.
  int zombies = 0;
  const QString parent = QString::number(getpid());
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    const QByteArray stat = readFile(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    const int close = stat.lastIndexOf(')');
    if (close < 0) continue;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() > 1 && fields[0] == "Z" && QString::fromLatin1(fields[1]) == parent)
      ++zombies;
  }
  return zombies;
}

class PipedEncoders : public ::testing::Test {
 protected:
  // The fixtures are made once and shared by every test of the suite: 2 seconds of 44100 Hz stereo
  // 16-bit audio, which is 2 × 176400 = 352800 PCM bytes. The mp3 gets extra arguments naming the
  // libmp3lame codec, and wav8 is 1 second of 22050 Hz mono 8-bit audio.
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    wav = makeFixture(folder->path(), QStringLiteral("tone.wav"), 44100, 2, 16, 2.0);
    mono48 = makeFixture(folder->path(), QStringLiteral("mono48.flac"), 48000, 1, 16, 2.0);
    mp3 = makeFixture(folder->path(), QStringLiteral("tone.mp3"), 44100, 2, 16, 2.0,
                      {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    wav8 = makeFixture(folder->path(), QStringLiteral("tone8.wav"), 22050, 1, 8, 1.0);
  }
  // Deleting the QTemporaryDir removes the fixtures and every output the tests wrote into the same
  // folder.
  static void TearDownTestSuite() { delete folder; }

  static QString out(const QString &name) { return folder->path() + QLatin1Char('/') + name; }
  // BASS_STREAM_AUTOFREE frees the stream once it has been read to its end. After a full pump,
  // BASS_StreamFree on the handle therefore returns FALSE, as RealEncoders expects.
  static HSTREAM open(const QString &path) {
    return BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0,
                                 BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  }
  // The encoder pump: blocks of 262,144 bytes until the stream ends.
  static QWORD pump(HSTREAM stream) {
    std::vector<char> buffer(262144);
    QWORD total = 0;
    while (BASS_ChannelIsActive(stream)) {
      const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
      if (got == BASS_DWORD_ERROR) break;
      total += got;
    }
    return total;
  }

  static QTemporaryDir *folder;
  static QString wav, mono48, mp3, wav8;
};

QTemporaryDir *PipedEncoders::folder = nullptr;
QString PipedEncoders::wav, PipedEncoders::mono48, PipedEncoders::mp3, PipedEncoders::wav8;

// --- Real encoders -----------------------------------------------------

struct EncoderCase {
  const char *name;
  // The source names are matched as text in the test body, and any value other than "wav" or "mp3"
  // selects mono48.
  const char *source;  // "wav", "mp3" or "mono48"
  const char *extension;
  // The encoder's argument vector, built around the output path so that each case can place the
  // path where its program expects it.
  std::function<Argv(const QString &output)> argv;
  // When set, the decoded output is also compared byte for byte with the pumped PCM, not only by
  // duration.
  bool lossless;
};

const std::vector<EncoderCase> encoderCases = {
    {"LameFromWav", "wav", ".Mp3",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/lame"), QStringLiteral("-"), o, QStringLiteral("-b"),
                   QStringLiteral("128")};
     },
     false},
    {"LameFromMp3", "mp3", ".Mp3",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/lame"),
                   QStringLiteral("-"),
                   o,
                   QStringLiteral("-V"),
                   QStringLiteral("0"),
                   QStringLiteral("-B"),
                   QStringLiteral("320")};
     },
     false},
    {"OggEncFromWav", "wav", ".Ogg",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/oggenc"),
                   QStringLiteral("-"),
                   QStringLiteral("-o"),
                   o,
                   QStringLiteral("-q"),
                   QStringLiteral("4"),
                   QStringLiteral("--resample"),
                   QStringLiteral("44100")};
     },
     false},
    {"OggEncFromMono48k", "mono48", ".Ogg",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/oggenc"),
                   QStringLiteral("-"),
                   QStringLiteral("-o"),
                   o,
                   QStringLiteral("-q"),
                   QStringLiteral("4")};
     },
     false},
    {"FlacFromWav", "wav", ".Flac",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/flac"),
                   QStringLiteral("-V"),
                   QStringLiteral("-f"),
                   QStringLiteral("-5"),
                   QStringLiteral("-"),
                   QStringLiteral("-o"),
                   o};
     },
     true},
    {"FlacFromMono48k", "mono48", ".Flac",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/flac"),
                   QStringLiteral("-V"),
                   QStringLiteral("-f"),
                   QStringLiteral("-8"),
                   QStringLiteral("-"),
                   QStringLiteral("-o"),
                   o};
     },
     true},
    {"FlacFromMp3WithUnknownLength", "mp3", ".Flac",
     [](const QString &o) {
       // The mp3 source's length is unknown when the encode starts, so flac must accept a WAV
       // header whose sizes are not filled in, as RecordedInput's Mp3UnknownLength case shows.
       return Argv{QStringLiteral("/usr/bin/flac"), QStringLiteral("-f"), QStringLiteral("-"),
                   QStringLiteral("-o"), o};
     },
     true},
    {"MpcEncFromWav", "wav", ".Mpc",
     [](const QString &o) {
       return Argv{QStringLiteral("/usr/bin/mpcenc"),
                   QStringLiteral("--quality"),
                   QStringLiteral("4"),
                   QStringLiteral("--xlevel"),
                   QStringLiteral("--overwrite"),
                   QStringLiteral("-"),
                   o};
     },
     false},
    {"MpcEncFromMp3", "mp3", ".Mpc",
     [](const QString &o) {
       return Argv{
           QStringLiteral("/usr/bin/mpcenc"), QStringLiteral("--quality"), QStringLiteral("6"),
           QStringLiteral("--overwrite"),     QStringLiteral("-"),         o};
     },
     false},
};

class RealEncoders : public PipedEncoders, public ::testing::WithParamInterface<EncoderCase> {};

TEST_P(RealEncoders, OutputDecodesToTheSourcesDuration) {
  const EncoderCase &c = GetParam();
  const QString source = QString::fromUtf8(c.source) == QStringLiteral("wav")   ? wav
                         : QString::fromUtf8(c.source) == QStringLiteral("mp3") ? mp3
                                                                                : mono48;
  // A blank in the name: the path must reach the program as one argument.
  const QString output =
      out(QString::fromUtf8(c.name) + QStringLiteral(" out") + QString::fromUtf8(c.extension));
  const HSTREAM stream = open(source);
  ASSERT_NE(stream, 0u);
  const Argv argv = c.argv(output);
  // The stream handle is passed. The encoder handle returned is used only for the activity and
  // exit-code queries below.
  const HENCODE encoder = BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr);
  ASSERT_NE(encoder, 0u) << "error " << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_Encode_IsActive(encoder), DWORD{BASS_ACTIVE_PLAYING});
  // The AUTOFREE stream ends and is freed inside pump, and with it the encode ends. Nothing more
  // is sent after this line.
  const QWORD pumped = pump(stream);
  // The stream's end was reported: its encoder has finished its file.
  int exitCode = -1;
  EXPECT_TRUE(BASS_Encode_GetExitCode(encoder, &exitCode));
  EXPECT_EQ(exitCode, 0);
  // The encode has already ended and the stream is already freed, so both calls are expected to
  // fail without any other effect.
  EXPECT_FALSE(BASS_Encode_Stop(stream));  // already stopped with the stream: harmless
  EXPECT_FALSE(BASS_StreamFree(stream));

  ASSERT_TRUE(QFile::exists(output));
  // Encoders pad to whole frames of their own: a few hundredths at most.
  EXPECT_NEAR(decodedSeconds(output), decodedSeconds(source), 0.06);
  if (c.lossless) {
    // Lossless: the output holds exactly what the stream delivered.
    const QByteArray decoded = testing_support::decodeWithFfmpeg(output);
    // pumped is the PCM byte count the encoder received, so a lossless output must decode to
    // exactly that many bytes.
    EXPECT_EQ(QWORD(decoded.size()), pumped);
    EXPECT_TRUE(decoded == testing_support::decodeWithFfmpeg(source));
  }
  // The encoder's process must have been waited for, so that no zombie child of this test is left
  // behind.
  EXPECT_EQ(zombieChildren(), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, RealEncoders, ::testing::ValuesIn(encoderCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- The exact bytes an encoder receives ---------------------------------

struct HeaderCase {
  const char *name;
  // The index of the source: 0 selects wav, 1 selects mp3, and any other value selects wav8.
  int which;  // 0 wav, 1 mp3, 2 wav8
  quint16 channels;
  quint32 rate;
  quint16 bits;
  // When true, the header's RIFF and data sizes must hold the real byte counts. When false, both
  // must be 0xFFFFFFFF, as for a source whose length is unknown at the start.
  bool exact;
};

class RecordedInput : public PipedEncoders, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(RecordedInput, IsAWaveHeaderAndThePcm) {
  const HeaderCase &c = GetParam();
  const QString source = c.which == 0 ? wav : c.which == 1 ? mp3 : wav8;
  const QString record = out(QString::fromUtf8(c.name) + QStringLiteral(".raw"));
  const HSTREAM stream = open(source);
  const Argv argv{recorderPath(), record};
  ASSERT_NE(BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr), 0u);
  const QWORD pumped = pump(stream);

  const QByteArray got = readFile(record);
  // The recorder stores everything it received on its standard input: a 44-byte canonical WAV
  // header, followed by exactly the pumped PCM.
  ASSERT_EQ(QWORD(got.size()), pumped + 44);
  EXPECT_EQ(got.left(4), QByteArray("RIFF"));
  EXPECT_EQ(got.mid(8, 8), QByteArray("WAVEfmt "));
  EXPECT_EQ(le32(got, 16), 16u);
  EXPECT_EQ(le16(got, 20), 1u);
  EXPECT_EQ(le16(got, 22), c.channels);
  EXPECT_EQ(le32(got, 24), c.rate);
  // The byte rate is rate × channels × bits / 8, so Wav16Stereo gives 44100 × 2 × 16 / 8 = 176400
  // and Wav8BitMono gives 22050 bytes.
  EXPECT_EQ(le32(got, 28), c.rate * c.channels * c.bits / 8);
  // The block align is channels × bits / 8: 4 for 16-bit stereo and 1 for 8-bit mono.
  EXPECT_EQ(le16(got, 32), c.channels * c.bits / 8);
  EXPECT_EQ(le16(got, 34), c.bits);
  EXPECT_EQ(got.mid(36, 4), QByteArray("data"));
  if (c.exact) {
    // The RIFF size counts everything after its own 8 bytes, so it is the 36 remaining header
    // bytes plus the PCM.
    EXPECT_EQ(le32(got, 4), pumped + 36);
    EXPECT_EQ(le32(got, 40), pumped);
  } else {
    EXPECT_EQ(le32(got, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(got, 40), 0xFFFFFFFFu);
  }
  // 8-bit WAV samples are unsigned, so the reference is decoded as u8; all other cases use s16le.
  const QByteArray pcm = testing_support::decodeWithFfmpeg(
      source, c.bits == 8 ? QStringLiteral("u8") : QStringLiteral("s16le"));
  EXPECT_TRUE(got.mid(44) == pcm);
}

INSTANTIATE_TEST_SUITE_P(Sources, RecordedInput,
                         ::testing::Values(HeaderCase{"Wav16Stereo", 0, 2, 44100, 16, true},
                                           HeaderCase{"Mp3UnknownLength", 1, 2, 44100, 16, false},
                                           HeaderCase{"Wav8BitMono", 2, 1, 22050, 8, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// If a shell parsed the arguments, the quotes, $(), backticks, ';' and '*' in the tricky argument
// would be expanded or split. The recorder's .args file must instead show each argument on its own
// line, unchanged.
TEST_F(PipedEncoders, ArgumentsArriveAsGivenWithoutAShell) {
  const QString record = out(QStringLiteral("args.raw"));
  const QString tricky = QStringLiteral("a \"quoted\" $(name); `x` *.wav");
  const HSTREAM stream = open(wav);
  const Argv argv{recorderPath(), record, tricky, QStringLiteral("-")};
  ASSERT_NE(BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr), 0u);
  // The stream is freed without being read. The encode is still started, and the recorder writes
  // its .args file.
  BASS_StreamFree(stream);
  const QList<QByteArray> lines = readFile(record + QStringLiteral(".args")).split('\n');
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[1], record.toUtf8());
  EXPECT_EQ(lines[2], tricky.toUtf8());
  EXPECT_EQ(lines[3], QByteArray("-"));
}

TEST_F(PipedEncoders, NoHeadFlagSendsOnlyThePcm) {
  const QString record = out(QStringLiteral("nohead.raw"));
  const HSTREAM stream = open(wav);
  const Argv argv{recorderPath(), record};
  // With BASS_ENCODE_NOHEAD, the recorder's file must equal the decoded PCM exactly, without the
  // 44-byte header that the other tests skip.
  ASSERT_NE(BASS_Encode_Start(stream, argv.get(), BASS_ENCODE_NOHEAD, nullptr, nullptr), 0u);
  pump(stream);
  EXPECT_TRUE(readFile(record) == testing_support::decodeWithFfmpeg(wav));
}

struct Captured {
  // The lock guards bytes and channel between the callback's writes and the test's reads after
  // pump.
  std::mutex mutex;
  QByteArray bytes;
  DWORD channel = 0;
};

// Each call appends its block in order and records the channel it came from, so that the test can
// check both the bytes and the handle.
void capture(HENCODE, DWORD channel, const void *buffer, DWORD length, void *user) {
  auto *captured = static_cast<Captured *>(user);
  std::lock_guard lock(captured->mutex);
  captured->channel = channel;
  captured->bytes.append(static_cast<const char *>(buffer), length);
}

TEST_F(PipedEncoders, OutputOfTheProgramGoesToTheCallback) {
  Captured captured;
  const HSTREAM stream = open(wav);
  // cat copies its input to its output unchanged, so the callback must receive the same 44-byte
  // header plus PCM that the encoder was given.
  const Argv argv{QStringLiteral("/bin/cat")};
  ASSERT_NE(BASS_Encode_Start(stream, argv.get(), 0, capture, &captured), 0u);
  const QWORD pumped = pump(stream);
  std::lock_guard lock(captured.mutex);
  EXPECT_EQ(QWORD(captured.bytes.size()), pumped + 44);
  EXPECT_EQ(captured.channel, stream);
  EXPECT_TRUE(captured.bytes.mid(44) == testing_support::decodeWithFfmpeg(wav));
}

// --- Stopping, failing, and handles --------------------------------------

TEST_F(PipedEncoders, StopInTheMiddleClosesTheInputAndReapsTheProgram) {
  const QString record = out(QStringLiteral("stopped.raw"));
  const HSTREAM stream = open(wav);
  const Argv argv{recorderPath(), record};
  const HENCODE encoder = BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr);
  ASSERT_NE(encoder, 0u);
  std::vector<char> buffer(20000);
  // Three reads of 20000 bytes each send 60000 PCM bytes, which with the header is the 44 + 60000
  // expected below.
  for (int i = 0; i < 3; ++i) BASS_ChannelGetData(stream, buffer.data(), 20000);
  // A stop by the stream's handle must close the program's input, wait for its exit and reap it
  // before returning, because the exit code and the file size are checked right after.
  EXPECT_TRUE(BASS_Encode_Stop(stream));  // by the stream's handle, as the pump does
  int exitCode = -1;
  EXPECT_TRUE(BASS_Encode_GetExitCode(encoder, &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(zombieChildren(), 0);
  // The program has finished its file: nothing more arrives.
  EXPECT_EQ(readFile(record).size(), 44 + 60000);
  // A read after the stop must not reach the ended program, so the file size stays 44 + 60000.
  BASS_ChannelGetData(stream, buffer.data(), 20000);
  EXPECT_EQ(readFile(record).size(), 44 + 60000);
  EXPECT_EQ(BASS_Encode_IsActive(encoder), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_FALSE(BASS_Encode_Stop(encoder));  // stopping twice does nothing
  EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(PipedEncoders, FreeingTheStreamStopsItsEncoder) {
  const QString record = out(QStringLiteral("freed.raw"));
  const HSTREAM stream = open(wav);
  // --exit 7 asks the recorder to exit with code 7, which shows that the code reported is the
  // program's own.
  const Argv argv{recorderPath(), record, QStringLiteral("--exit"), QStringLiteral("7")};
  const HENCODE encoder = BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr);
  std::vector<char> buffer(20000);
  BASS_ChannelGetData(stream, buffer.data(), 20000);
  // Freeing a stream that is still active must end its encoder as a stop does. One 20000-byte read
  // went through first, giving 44 + 20000 bytes on disk.
  EXPECT_TRUE(BASS_StreamFree(stream));
  int exitCode = -1;
  EXPECT_TRUE(BASS_Encode_GetExitCode(encoder, &exitCode));
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(readFile(record).size(), 44 + 20000);
  EXPECT_EQ(zombieChildren(), 0);
}

TEST_F(PipedEncoders, AnEncoderEndedBySignalReports128PlusTheSignal) {
  const HSTREAM stream = open(wav);
  // The shell sends SIGTERM to itself, so its end is by signal, which must be reported as 128 + 15
  // = 143.
  const Argv argv{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("kill -TERM $$")};
  const HENCODE encoder =
      BASS_Encode_Start(stream, argv.get(), BASS_ENCODE_NOHEAD, nullptr, nullptr);
  ASSERT_NE(encoder, 0u);
  // Here the encoder is stopped by its own handle rather than by the stream's.
  EXPECT_TRUE(BASS_Encode_Stop(encoder));
  int exitCode = -1;
  EXPECT_TRUE(BASS_Encode_GetExitCode(encoder, &exitCode));
  EXPECT_EQ(exitCode, 128 + SIGTERM);
  EXPECT_EQ(zombieChildren(), 0);
  EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(PipedEncoders, AnEncoderThatDiesIsNoticedAndTheStreamGoesOn) {
  const QString record = out(QStringLiteral("dies.raw"));
  const HSTREAM stream = open(wav);
  // --stop-after 1000 makes the recorder exit after 1000 bytes, while the stream still has most of
  // its audio to give.
  const Argv argv{recorderPath(), record, QStringLiteral("--stop-after"), QStringLiteral("1000")};
  const HENCODE encoder = BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr);
  ASSERT_NE(encoder, 0u);
  std::vector<char> buffer(20000);
  QWORD total = 0;
  // 200 reads of 20000 bytes would be far more than the 352800 the stream holds, so the loop ends
  // at the stream's end, not at its bound.
  for (int i = 0; i < 200 && BASS_ChannelIsActive(stream); ++i) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), 20000);
    if (got != BASS_DWORD_ERROR) total += got;
    if (i == 2) usleep(100000);  // let the program exit
  }
  // Every byte of the 2-second source still came out after the program died: the dead encoder did
  // not stop the stream.
  EXPECT_EQ(total, 2u * 176400);
  EXPECT_EQ(BASS_Encode_IsActive(encoder), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_EQ(readFile(record).size(), 1000);
  EXPECT_EQ(zombieChildren(), 0);
}

TEST_F(PipedEncoders, MissingProgramStartsNothingAndMakesNoFile) {
  const QString output = out(QStringLiteral("never.Mp3"));
  const HSTREAM stream = open(wav);
  // The program path is under the temporary folder, where no Plugins directory was ever made, so
  // the start must fail.
  const Argv missing{out(QStringLiteral("Plugins/LAME")), QStringLiteral("-"), output};
  EXPECT_EQ(BASS_Encode_Start(stream, missing.get(), 0, nullptr, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_CREATE});
  // The query is made on the stream's handle, and it must report that no encoder is attached after
  // the failed start.
  EXPECT_EQ(BASS_Encode_IsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_EQ(pump(stream), 2u * 176400);  // the stream is unharmed
  EXPECT_FALSE(QFile::exists(output));
}

TEST_F(PipedEncoders, StreamZeroStartsNothing) {
  const QString record = out(QStringLiteral("zero.raw"));
  const Argv argv{recorderPath(), record};
  // Neither a zero handle nor an unknown one may launch the recorder. The absence of both the
  // record and its .args file shows that no program ran.
  EXPECT_EQ(BASS_Encode_Start(0, argv.get(), 0, nullptr, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
  EXPECT_EQ(BASS_Encode_Start(0xDEAD, argv.get(), 0, nullptr, nullptr), 0u);
  EXPECT_FALSE(QFile::exists(record));
  EXPECT_FALSE(QFile::exists(record + QStringLiteral(".args")));
  // A null argument vector must also be refused, even on a valid stream.
  EXPECT_EQ(BASS_Encode_Start(open(wav), nullptr, 0, nullptr, nullptr), 0u);
}

TEST_F(PipedEncoders, WmaCallsOnAPipedEncoderDoNothing) {
  const QString record = out(QStringLiteral("foreign.raw"));
  const HSTREAM stream = open(wav);
  const Argv argv{recorderPath(), record};
  const HENCODE encoder = BASS_Encode_Start(stream, argv.get(), 0, nullptr, nullptr);
  ASSERT_NE(encoder, 0u);
  char block[4] = {};
  // The WMA encoder calls must refuse a piped encoder's handle with BASS_ERROR_HANDLE and leave it
  // running. A stop with an unknown handle must not touch it either.
  EXPECT_FALSE(BASS_WMA_EncodeClose(encoder));
  EXPECT_FALSE(BASS_WMA_EncodeWrite(encoder, block, sizeof block));
  EXPECT_FALSE(BASS_WMA_EncodeSetTag(encoder, "Title", "x"));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
  EXPECT_FALSE(BASS_Encode_Stop(0xDEADBEEF));
  EXPECT_EQ(BASS_Encode_IsActive(encoder), DWORD{BASS_ACTIVE_PLAYING});
  const QWORD pumped = pump(stream);
  // The encode still received every byte after the refused calls, so they changed nothing.
  EXPECT_EQ(QWORD(readFile(record).size()), pumped + 44);
}

}  // namespace
