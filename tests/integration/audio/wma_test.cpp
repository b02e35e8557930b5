// The WMA file encoder, fed as the WMA target feeds it: decoded blocks of
// 262,144 bytes from a stream.

#include "platform/audio/bass.h"
#include "platform/audio/bassenc.h"
#include "tests/integration/audio/audiofixtures.h"
#include "tests/support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace audio_testing;

namespace {

// Three source files are made once for the whole suite in one temporary folder, and every output
// is written beside them through out(), so the tests share those fixtures but each writes its own
// output name.
class WmaEncoder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    stereo = makeFixture(folder->path(), QStringLiteral("stereo.wav"), 44100, 2, 16, 2.0);
    mono48 = makeFixture(folder->path(), QStringLiteral("mono48.flac"), 48000, 1, 16, 2.0);
    eightBit = makeFixture(folder->path(), QStringLiteral("u8.wav"), 22050, 1, 8, 1.0);
  }
  // Deleting the QTemporaryDir removes the folder along with the fixtures and every encoded output
  // written into it.
  static void TearDownTestSuite() { delete folder; }
  // Dereferences folder, so it only works between SetUpTestSuite and TearDownTestSuite.
  static QString out(const QString &name) { return folder->path() + QLatin1Char('/') + name; }

  // Encodes a source; with convert, the input format is declared first.
  static bool encode(const QString &source, const QString &output, bool convert,
                     const char *title = nullptr) {
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, source.toUtf8().constData(), 0, 0,
                                                 BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
    if (!stream) return false;
    // The encoder is always opened for 44100 Hz stereo at 128000 bits per second with tags
    // enabled; without convert the decoded bytes are written exactly as they come, so the source
    // must already be in that format.
    const HWMENCODE encoder = BASS_WMA_EncodeOpenFile(44100, 2, BASS_WMA_ENCODE_TAGS, 128000,
                                                      output.toUtf8().constData());
    if (!encoder) return false;
    // With convert, the source's rate, channel count and sample flags (such as 8-bit) are
    // declared, so the encoder converts the data to the 44100 Hz stereo it was opened with.
    if (convert) {
      BASS_CHANNELINFO info{};
      DWORD rate = 0;
      BASS_ChannelGetInfo(stream, &info);
      BASS_ChannelGetAttributes(stream, &rate, nullptr, nullptr);
      if (!BASS_WMA_EncodeSetInput(encoder, rate, info.chans, info.flags)) return false;
    }
    // The title is set before any data, because ClosedAndForeignHandlesAreRefused shows that a tag
    // set after a write is refused.
    if (title && !BASS_WMA_EncodeSetTag(encoder, "Title", title)) return false;
    if (!BASS_WMA_EncodeSetTag(encoder, "", "")) return false;
    std::vector<char> buffer(262144);
    bool written = true;
    // Reading stops when the stream is no longer active or when a read returns an error or
    // nothing.
    while (BASS_ChannelIsActive(stream)) {
      const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
      if (got == BASS_DWORD_ERROR || got == 0) break;
      // EncodeWrite is on the left of the &&, so it still runs after an earlier failure; the whole
      // stream is consumed, and written stays false once any write fails.
      written = BASS_WMA_EncodeWrite(encoder, buffer.data(), got) && written;
    }
    // The encoder is closed even after a failed write, and the result is true only when the close
    // and every write succeeded.
    return BASS_WMA_EncodeClose(encoder) && written;
  }

  static QTemporaryDir *folder;
  static QString stereo, mono48, eightBit;
};

QTemporaryDir *WmaEncoder::folder = nullptr;
QString WmaEncoder::stereo, WmaEncoder::mono48, WmaEncoder::eightBit;

TEST_F(WmaEncoder, StereoSourceDecodesToItsDuration) {
  const QString output = out(QStringLiteral("stereo.Wma"));
  ASSERT_TRUE(encode(stereo, output, false, "A tone"));
  const testing_support::StreamInfo info = testing_support::probeStream(output);
  EXPECT_EQ(info.codec, QStringLiteral("wmav2"));
  EXPECT_EQ(info.rate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_NEAR(decodedSeconds(output), 2.0, 0.1);
  // With nokey and no wrappers, ffprobe prints just the title's value; trimmed() drops the newline
  // after it.
  const auto tags = testing_support::run(
      QStringLiteral("ffprobe"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
       QStringLiteral("format_tags=title"), QStringLiteral("-of"),
       QStringLiteral("default=noprint_wrappers=1:nokey=1"), output});
  EXPECT_EQ(tags.out.trimmed(), QByteArray("A tone"));
}

// Both sources differ from the declared format, and the output keeps its length in seconds.
TEST_F(WmaEncoder, OtherFormatsAreConvertedToTheDeclaredOne) {
  for (const QString &source : {mono48, eightBit}) {
    SCOPED_TRACE(source.toStdString());
    const QString output = out(QStringLiteral("converted.Wma"));
    // The same output name is reused for each source, so the previous file is removed first;
    // otherwise it could pass the checks for the next source.
    QFile::remove(output);
    ASSERT_TRUE(encode(source, output, true));
    const testing_support::StreamInfo info = testing_support::probeStream(output);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_NEAR(decodedSeconds(output), decodedSeconds(source), 0.1);
  }
}

// Rates below 24000 are refused and rates from 24000 up open; a refused open has to report
// BASS_ERROR_CODEC and must not leave a file behind.
TEST_F(WmaEncoder, BitRatesWmaCannotTakeOpenNothing) {
  const struct {
    DWORD bitrate;
    bool opens;
  } rates[] = {{8000, false}, {16000, false}, {23999, false}, {24000, true}, {320000, true}};
  for (const auto &rate : rates) {
    SCOPED_TRACE(rate.bitrate);
    const QString output = out(QStringLiteral("rate%1.Wma").arg(rate.bitrate));
    const HWMENCODE encoder =
        BASS_WMA_EncodeOpenFile(44100, 2, 0x10000, rate.bitrate, output.toUtf8().constData());
    EXPECT_EQ(encoder != 0, rate.opens);
    if (encoder) {
      EXPECT_TRUE(BASS_WMA_EncodeClose(encoder));
    } else {
      EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_CODEC});
      EXPECT_FALSE(QFile::exists(output)) << "a refused open left a file";
    }
  }
}

// A path inside a missing folder fails with BASS_ERROR_CREATE; a three-channel open is refused
// too, though its error code is not checked.
TEST_F(WmaEncoder, UnwritablePathOpensNothing) {
  EXPECT_EQ(
      BASS_WMA_EncodeOpenFile(44100, 2, 0x10000, 128000,
                              out(QStringLiteral("no/such/folder/x.Wma")).toUtf8().constData()),
      0u);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_CREATE});
  EXPECT_EQ(BASS_WMA_EncodeOpenFile(44100, 3, 0x10000, 128000,
                                    out(QStringLiteral("three.Wma")).toUtf8().constData()),
            0u);
}

TEST_F(WmaEncoder, ClosedAndForeignHandlesAreRefused) {
  const QString output = out(QStringLiteral("closed.Wma"));
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, 2, 0x10000, 64000, output.toUtf8().constData());
  ASSERT_NE(encoder, 0u);
  // 44100 * 4 zero bytes is 176400 bytes, which at 4 bytes per 16-bit stereo frame is one second
  // of silence; this is the 1.0 second expected at the end.
  std::vector<char> silence(44100 * 4);
  EXPECT_TRUE(BASS_WMA_EncodeWrite(encoder, silence.data(), DWORD(silence.size())));
  // Tags come before the data.
  EXPECT_FALSE(BASS_WMA_EncodeSetTag(encoder, "Title", "late"));
  EXPECT_FALSE(BASS_Encode_Stop(encoder));  // not a piped encoder
  EXPECT_TRUE(BASS_WMA_EncodeClose(encoder));
  // After the first close, the handle is dead: a second close fails, and a write fails with
  // BASS_ERROR_HANDLE.
  EXPECT_FALSE(BASS_WMA_EncodeClose(encoder));
  EXPECT_FALSE(BASS_WMA_EncodeWrite(encoder, silence.data(), 4));
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_HANDLE});
  // A zero handle and a value that no open here returned are refused in the same way.
  EXPECT_FALSE(BASS_WMA_EncodeClose(0));
  EXPECT_FALSE(BASS_WMA_EncodeClose(0xDEADBEEF));
  EXPECT_NEAR(decodedSeconds(output), 1.0, 0.1);
}

// Without the tag flag, setting a tag fails, but the encoder still closes and leaves its file.
TEST_F(WmaEncoder, TagsNeedTheTagFlag) {
  const QString output = out(QStringLiteral("untagged.Wma"));
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, 2, 0, 128000, output.toUtf8().constData());
  ASSERT_NE(encoder, 0u);
  EXPECT_FALSE(BASS_WMA_EncodeSetTag(encoder, "Title", "x"));
  EXPECT_TRUE(BASS_WMA_EncodeClose(encoder));
  EXPECT_TRUE(QFile::exists(output));
}

}  // namespace
