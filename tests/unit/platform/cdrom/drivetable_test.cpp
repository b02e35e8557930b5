/*
 * Checks how scanDrives builds its drive list from a device folder, a block-info folder and a
 * colon-separated image list, all laid out inside a temporary directory by the fixture. The
 * fixture's helpers write each file a case needs before the scan. Each test then compares index,
 * letter, image flag, description and device path against a table.
 */
#include "platform/cdrom/drivetable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varelune::cdrom;

namespace {

// Creates the parent folders first, taking everything before the last slash, so a nested path such
// as sys/sr2/device/vendor is written in one call. A failed open aborts only this helper, not the
// calling test.
void touch(const QString &path, const QByteArray &text = {}) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

class DriveTable : public ::testing::Test {
 protected:
  QTemporaryDir root;
  QString at(const char *relative) const {
    return root.path() + QLatin1Char('/') + QLatin1String(relative);
  }
  DriveSources sources() const {
    DriveSources s;
    s.devFolder = at("dev").toStdString();
    s.sysBlockFolder = at("sys").toStdString();
    return s;
  }
  // Writes dev/srN plus vendor, model and rev files under sys/srN/device. The vendor gets trailing
  // spaces and a newline, so the expected descriptions show that both are trimmed.
  void opticalDrive(int n, const char *vendor, const char *model, const char *rev) {
    const QString name = QStringLiteral("sr%1").arg(n);
    touch(at("dev/") + name);
    const QString info = at("sys/") + name + QStringLiteral("/device/");
    touch(info + QStringLiteral("vendor"), QByteArray(vendor) + "   \n");
    touch(info + QStringLiteral("model"), QByteArray(model) + "\n");
    touch(info + QStringLiteral("rev"), QByteArray(rev) + "\n");
  }
};

TEST_F(DriveTable, OpticalDrivesInOrderOfNumberThenImages) {
  opticalDrive(10, "TSSTcorp", "CDDVDW SH-224DB", "SB01");
  opticalDrive(2, "HL-DT-ST", "DVDRAM GH24NSD1", "LW00");
  touch(at("dev/sda"));
  touch(at("dev/srx"));
  touch(at("images/Live Album.cue"), "FILE x.bin BINARY\n");
  touch(at("images/second.cue"), "FILE y.bin BINARY\n");
  DriveSources s = sources();
  // The doubled colon leaves an empty entry, and missing.cue does not exist; neither becomes a
  // drive, so four drives remain.
  const QString images = at("images/Live Album.cue") + QStringLiteral("::") +
                         at("images/missing.cue") + QLatin1Char(':') + at("images/second.cue");
  s.images = images.toStdString();
  const std::vector<Drive> drives = scanDrives(s);
  // sda and srx are not sr followed by a number, so only sr2 and sr10 count. sr2 comes first
  // because drives are ordered by number, not by name text.
  ASSERT_EQ(drives.size(), 4u);
  const struct {
    char letter;
    bool image;
    const char *description;
  } expected[] = {
      {'D', false, "HL-DT-ST DVDRAM GH24NSD1 LW00"},
      {'E', false, "TSSTcorp CDDVDW SH-224DB SB01"},
      {'F', true, "Varelune Live Album 1.0"},
      {'G', true, "Varelune second 1.0"},
  };
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].index, int(i));
    EXPECT_EQ(drives[i].letter, expected[i].letter);
    EXPECT_EQ(drives[i].image, expected[i].image);
    EXPECT_EQ(drives[i].description(), expected[i].description);
  }
  // sr2 sits at index 0 even though sr10 was laid out first.
  EXPECT_EQ(drives[0].device, at("dev/sr2").toStdString());
  EXPECT_EQ(drives[3].device, at("images/second.cue").toStdString());
}

TEST_F(DriveTable, MissingFieldsAndNoDrives) {
  touch(at("dev/sr0"));
  const std::vector<Drive> drives = scanDrives(sources());
  ASSERT_EQ(drives.size(), 1u);
  // With no vendor, model or rev files the drive is still listed, with an empty description. A
  // folder that does not exist yields no drives rather than an error.
  EXPECT_EQ(drives[0].description(), "");
  DriveSources none;
  none.devFolder = at("nowhere").toStdString();
  EXPECT_TRUE(scanDrives(none).empty());
}

TEST_F(DriveTable, ImageModelIsCutWithoutSplittingACharacter) {
  // Six three-byte characters; the model keeps five of them (15 bytes), so the cut lands on a
  // character boundary instead of inside one.
  const QString cue = at("images/") + QStringLiteral("光碟光碟光碟.cue");  // 18 bytes of UTF-8
  touch(cue);
  DriveSources s = sources();
  s.images = cue.toStdString();
  const std::vector<Drive> drives = scanDrives(s);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(QString::fromStdString(drives[0].model), QStringLiteral("光碟光碟光"));
}

}  // namespace
