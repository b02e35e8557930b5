// FFmpeg is mapped on the first decode, and libcdio on the first read of a
// disc, not when the program loads the audio libraries and opens the output
// at start-up.
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

#include <vector>

#include "common/modbass.h"
#include "tests/support/discimage.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

bool mapped(std::initializer_list<const char *> names) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = maps.readAll();
  for (const char *name : names)
    if (text.contains(name)) return true;
  return false;
}

bool ffmpegMapped() {
  return mapped({"/libavcodec.so", "/libavformat.so", "/libavutil.so", "/libswresample.so"});
}

bool cdioMapped() {
  return mapped({"/libcdio.so", "/libcdio_cdda.so", "/libcdio_paranoia.so"});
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

namespace {

// The CD window's first track is the first use: the drive list and an
// image's track list need no libcdio; a stream of the disc does.
TEST(CdioOnDemand, StartUpLeavesItUnloadedAndTheFirstStreamLoadsIt) {
  ASSERT_FALSE(cdioMapped()) << "the test program itself links libcdio";
  QTemporaryDir folder;
  const testing_support::DiscImage disc =
      testing_support::makeDiscImage(folder.path(), testing_support::plainDisc(1, 75));
  ASSERT_TRUE(disc.ok) << disc.error.toStdString();
  setenv("VARELUNE_CD_IMAGES", disc.cuePath.toUtf8().constData(), 1);
  setenv("VARELUNE_CD_STATE", (folder.path() + QStringLiteral("/state")).toUtf8().constData(), 1);
  const varelune::Status loaded = varelune::loadBassLibraries(testing_support::buildDir());
  ASSERT_TRUE(loaded.ok()) << loaded.message;
  const auto &bass = varelune::bass();
  ASSERT_TRUE(bass.BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(cdioMapped());

  const DWORD drive = bass.BASS_CD_GetDriveCount() - 1;
  const HSTREAM stream = bass.BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u) << bass.BASS_ErrorGetCode();
  EXPECT_TRUE(cdioMapped());
  // The forwarded calls read the disc: the whole track comes out.
  std::vector<char> buffer(1 << 16);
  qint64 total = 0;
  for (;;) {
    const DWORD got = bass.BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    if (got == DWORD(-1) || got == 0) break;
    total += got;
  }
  EXPECT_EQ(total, qint64{75} * 2352);
  bass.BASS_StreamFree(stream);
  bass.BASS_Free();
}

}  // namespace
