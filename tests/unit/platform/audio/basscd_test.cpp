// BassCD.Dll's drive list over disc images named in VARELUNE_CD_IMAGES.

#include "platform/audio/basscd.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(CdDrives, ImagesFromTheEnvironmentAfterTheOpticalDrives) {
  QTemporaryDir folder;
  const QString cue = folder.path() + QStringLiteral("/Disc.cue");
  QFile file(cue);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("FILE \"Disc.bin\" BINARY\n");
  file.close();
  // The table is read once per process, at the first call.
  setenv("VARELUNE_CD_IMAGES", cue.toUtf8().constData(), 1);
  const DWORD count = BASS_CD_GetDriveCount();
  ASSERT_GE(count, 1u);
  const DWORD image = count - 1;
  EXPECT_STREQ(BASS_CD_GetDriveDescription(image), "Varelune Disc 1.0");
  EXPECT_EQ(BASS_CD_GetDriveLetter(image), 3 + image);  // 0 = A, the first drive is D
  EXPECT_EQ(BASS_CD_GetDriveDescription(count), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), DWORD{BASS_ERROR_DEVICE});
  EXPECT_EQ(BASS_CD_GetDriveLetter(count), BASS_DWORD_ERROR);
  for (DWORD i = 0; i < count; ++i) EXPECT_NE(BASS_CD_GetDriveDescription(i), nullptr);
}

}  // namespace
