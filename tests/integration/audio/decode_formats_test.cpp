// Every source format the program reads, decoded through Bass.Dll in the
// block sizes of the encoder pump and of the WAV decoder.

#include "platform/audio/bass.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace audio_testing;

namespace {

// Selects the BASS entry point that opens a file.
enum class Opener { Plain, Flac, Wma, Aac, Mp4, Mpc };

// Plain, Flac and Wma also take a memory flag, an offset and a length, and 0 for both offset and
// length opens the whole file. Aac, Mp4 and Mpc take only the path and flags. The return after the
// switch is reached only for a value outside the enumerators, and gives the failed-open handle 0.
HSTREAM openWith(Opener opener, const QByteArray &path, DWORD flags) {
  const char *file = path.constData();
  switch (opener) {
    case Opener::Plain:
      return BASS_StreamCreateFile(FALSE, file, 0, 0, flags);
    case Opener::Flac:
      return BASS_FLAC_StreamCreateFile(FALSE, file, 0, 0, flags);
    case Opener::Wma:
      return BASS_WMA_StreamCreateFile(FALSE, file, 0, 0, flags);
    case Opener::Aac:
      return BASS_AAC_StreamCreateFile(file, flags);
    case Opener::Mp4:
      return BASS_MP4_StreamCreateFile(file, flags);
    case Opener::Mpc:
      return BASS_MPC_StreamCreateFile(file, flags);
  }
  return 0;
}

struct FormatCase {
  const char *name;
  const char *file;
  int rate;
  // The number of channels the fixture is made with, and the number the stream must report.
  int channels;
  int sourceBits;  // of a WAV fixture
  std::vector<const char *> ffmpegArgs;
  Opener opener;
  // Lossless cases must match FFmpeg byte for byte and report an exact length; lossy cases need
  // only the same size and a length within 5%.
  bool lossless;
  // The expected width of the decoded samples. It is 8 only for 8-bit WAVs; 24-bit WAV and FLAC
  // sources come out at 16.
  int outputBits;
};

const std::vector<FormatCase> &formatCases() {
  // A function-local static, built on the first call and shared by INSTANTIATE_TEST_SUITE_P and
  // SetUpTestSuite.
  static const std::vector<FormatCase> cases = {
      {"Wav8BitMono", "u8.wav", 44100, 1, 8, {}, Opener::Plain, true, 8},
      {"Wav8BitStereo48k", "u8s.wav", 48000, 2, 8, {}, Opener::Plain, true, 8},
      {"Wav16BitStereo", "s16.wav", 44100, 2, 16, {}, Opener::Plain, true, 16},
      {"Wav16BitMono48k", "s16m.wav", 48000, 1, 16, {}, Opener::Plain, true, 16},
      {"Wav24BitStereo48k", "s24.wav", 48000, 2, 24, {}, Opener::Plain, true, 16},
      {"Wav24BitMono", "s24m.wav", 44100, 1, 24, {}, Opener::Plain, true, 16},
      {"FlacStereo", "t.flac", 44100, 2, 16, {}, Opener::Flac, true, 16},
      {"FlacMono48k", "m.flac", 48000, 1, 16, {}, Opener::Flac, true, 16},
      {"Flac24Bit", "s24.flac", 48000, 2, 16, {"-sample_fmt", "s32"}, Opener::Flac, true, 16},
      {"Ogg", "t.ogg", 44100, 2, 16, {"-c:a", "libvorbis"}, Opener::Plain, false, 16},
      {"Mp3",
       "t.mp3",
       44100,
       2,
       16,
       {"-c:a", "libmp3lame", "-b:a", "128k"},
       Opener::Plain,
       false,
       16},
      {"Mp3Mono48k", "m.mp3", 48000, 1, 16, {"-c:a", "libmp3lame"}, Opener::Plain, false, 16},
      {"Aac", "t.aac", 44100, 2, 16, {"-c:a", "aac"}, Opener::Aac, false, 16},
      {"M4a", "t.m4a", 44100, 2, 16, {"-c:a", "aac"}, Opener::Mp4, false, 16},
      {"Mp4", "t.mp4", 48000, 2, 16, {"-c:a", "aac"}, Opener::Mp4, false, 16},
      {"WavPack", "t.wv", 44100, 2, 16, {"-c:a", "wavpack"}, Opener::Plain, true, 16},
      {"Tta", "t.tta", 44100, 2, 16, {}, Opener::Plain, true, 16},
      {"Wma", "t.wma", 44100, 2, 16, {"-c:a", "wmav2", "-b:a", "128k"}, Opener::Wma, false, 16},
      {"Mpc", "t.mpc", 44100, 2, 16, {}, Opener::Mpc, false, 16},
  };
  return cases;
}

// Each fixture is 1.5 s long, which at 44100 Hz stereo 16-bit is 264600 bytes.
constexpr double kSeconds = 1.5;

QStringList toArgs(const std::vector<const char *> &args) {
  QStringList list;
  for (const char *arg : args) list << QString::fromUtf8(arg);
  return list;
}

class DecodeFormats : public ::testing::TestWithParam<FormatCase> {
 protected:
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    for (const FormatCase &c : formatCases()) {
      const QString name = QString::fromUtf8(c.file);
      // Mpc fixtures come from their own maker. An empty path is stored on failure, and each test
      // then asserts on it.
      paths[c.name] = c.opener == Opener::Mpc
                          ? makeMpcFixture(folder->path(), name, c.rate, c.channels, kSeconds)
                          : makeFixture(folder->path(), name, c.rate, c.channels, c.sourceBits,
                                        kSeconds, toArgs(c.ffmpegArgs));
    }
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  // Paths are looked up by the case name, the same key SetUpTestSuite stores them under.
  QString path() const { return paths[GetParam().name]; }
  // FFmpeg decodes to u8 or s16le, so its bytes have the same width as the stream's output.
  QByteArray reference() const {
    return testing_support::decodeWithFfmpeg(
        path(), GetParam().outputBits == 8 ? QStringLiteral("u8") : QStringLiteral("s16le"));
  }

  static QTemporaryDir *folder;
  static std::map<std::string, QString> paths;
};

QTemporaryDir *DecodeFormats::folder = nullptr;
std::map<std::string, QString> DecodeFormats::paths;

TEST_P(DecodeFormats, ReportsTheSourceFormat) {
  const FormatCase &c = GetParam();
  ASSERT_FALSE(path().isEmpty()) << "fixture not made";
  const HSTREAM stream = openWith(c.opener, path().toUtf8(), BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
  EXPECT_EQ(info.chans, DWORD(c.channels));
  EXPECT_EQ(info.freq, DWORD(c.rate));
  EXPECT_EQ((info.flags & BASS_SAMPLE_8BITS) != 0, c.outputBits == 8);
  EXPECT_TRUE(info.flags & BASS_STREAM_DECODE);
  DWORD frequency = 0, volume = 0;
  // pan starts at 1, so the check below fails if the call leaves it unwritten.
  int pan = 1;
  ASSERT_TRUE(BASS_ChannelGetAttributes(stream, &frequency, &volume, &pan));
  EXPECT_EQ(frequency, DWORD(c.rate));
  // The defaults of a new stream are its own rate, volume 100 and pan 0.
  EXPECT_EQ(volume, 100u);
  EXPECT_EQ(pan, 0);
  EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_P(DecodeFormats, DeliversTheWholeStreamInBothBlockSizes) {
  const FormatCase &c = GetParam();
  ASSERT_FALSE(path().isEmpty()) << "fixture not made";
  const QByteArray expected = reference();
  ASSERT_FALSE(expected.isEmpty());
  // Each block size uses a fresh stream, so the second pass does not start where the first one
  // ended.
  for (DWORD block : {DWORD{20000}, DWORD{262144}}) {
    SCOPED_TRACE(block);
    const HSTREAM stream = openWith(c.opener, path().toUtf8(), BASS_STREAM_DECODE);
    ASSERT_NE(stream, 0u);
    // The length is taken before any read, so it is what the container reports; after reading it
    // must equal the bytes delivered.
    const QWORD lengthBefore = BASS_StreamGetLength(stream);
    const ReadOutcome outcome = readToEnd(stream, block);
    EXPECT_TRUE(outcome.endNoticedWithLastBlock);
    EXPECT_TRUE(outcome.blocksFull);
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    const QWORD read = static_cast<QWORD>(outcome.bytes.size());
    EXPECT_EQ(BASS_ChannelGetPosition(stream), read);
    EXPECT_EQ(BASS_StreamGetLength(stream), read);
    if (c.lossless) {
      EXPECT_TRUE(outcome.bytes == expected)
          << "not bit-exact: " << outcome.bytes.size() << " vs " << expected.size();
      EXPECT_EQ(lengthBefore, read) << "the container's length should be exact";
    } else {
      EXPECT_EQ(outcome.bytes.size(), expected.size());
      // With 264600 bytes read, the reported length may be off by up to 13230.
      EXPECT_NEAR(double(lengthBefore), double(read), 0.05 * double(read));
    }
    // One more 4-byte read after the end must fail with BASS_ERROR_ENDED.
    EXPECT_EQ(BASS_ChannelGetData(stream, const_cast<char *>(outcome.bytes.constData()), 4),
              BASS_DWORD_ERROR);
    EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_ENDED});
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, DecodeFormats, ::testing::ValuesIn(formatCases()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
