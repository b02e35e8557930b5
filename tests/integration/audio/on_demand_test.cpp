// FFmpeg is mapped on the first decode, not when the program loads the
// audio libraries and opens the output at start-up.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "common/modbass.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

bool ffmpegMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = maps.readAll();
  return text.contains("/libavcodec.so") || text.contains("/libavformat.so") ||
         text.contains("/libavutil.so") || text.contains("/libswresample.so");
}

TEST(FfmpegOnDemand, StartUpLeavesItUnloadedAndTheFirstDecodeLoadsIt) {
  ASSERT_FALSE(ffmpegMapped()) << "the test program itself links FFmpeg";
  const varelune::Status loaded = varelune::loadBassLibraries(testing_support::buildDir());
  ASSERT_TRUE(loaded.ok()) << loaded.message;
  const auto &bass = varelune::bass();
  // Device 0 ("no sound"): the start-up steps without a sound server.
  ASSERT_TRUE(bass.BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(ffmpegMapped());

  QTemporaryDir folder;
  const QString flac = folder.filePath(QStringLiteral("tone.flac"));
  testing_support::ToneSpec tone;
  tone.seconds = 1.0;
  ASSERT_TRUE(testing_support::makeTone(flac, tone));
  const QByteArray path = QFile::encodeName(flac);
  const HSTREAM stream = bass.BASS_StreamCreateFile(0, path.constData(), 0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u) << bass.BASS_ErrorGetCode();
  EXPECT_TRUE(ffmpegMapped());
  std::vector<char> buffer(1 << 16);
  qint64 total = 0;
  for (;;) {
    const DWORD got = bass.BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    if (got == DWORD(-1) || got == 0) break;
    total += got;
  }
  EXPECT_EQ(total, 44100 * 4);
  bass.BASS_StreamFree(stream);
  bass.BASS_Free();
}

}  // namespace
