// The images the tests make are read by libcdio as their offsets say, so
// the audio side and the TOC side of a simulated drive agree.
#include <gtest/gtest.h>

#include <cdio/cdio.h>
#include <QTemporaryDir>

#include "tests/support/discimage.h"

using namespace testing_support;

TEST(DiscImageFixture, LibcdioReadsTracksAndSamples) {
  DiscImageSpec spec = plainDisc(3, 40);
  spec.data = DataTrack::Last;
  spec.tracks[1].title = QStringLiteral("Middle");
  QTemporaryDir dir;
  const DiscImage image = makeDiscImage(dir.path(), spec);
  ASSERT_TRUE(image.ok);
  CdIo_t *cdio = cdio_open_cue(image.cuePath.toLocal8Bit().constData());
  ASSERT_NE(cdio, nullptr);
  EXPECT_EQ(cdio_get_num_tracks(cdio), 4);
  for (track_t t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(cdio_get_track_format(cdio, t), TRACK_FORMAT_AUDIO);
    const lsn_t first = cdio_get_track_lsn(cdio, t);
    const QByteArray &want = image.samples[t - 1];
    QByteArray got(want.size(), '\0');
    ASSERT_EQ(cdio_read_audio_sectors(cdio, got.data(), first, unsigned(want.size() / 2352)),
              DRIVER_OP_SUCCESS);
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(cdio_get_track_format(cdio, 4), TRACK_FORMAT_DATA);
  cdio_destroy(cdio);
}
