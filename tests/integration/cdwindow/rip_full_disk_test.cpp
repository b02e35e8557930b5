// A rip onto a real file system too small for any track (a tmpfs, where the
// test can mount one), worked through the CD window's own buttons with the
// real encoders and a disc image as the drive: every target ends with the
// failure notice, an older file of a track's name stays byte for byte, and
// nothing else is left, whatever the real encoder's exit status says.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>
#include <optional>

#include "cdwindow/frmconvert.h"
#include "cdwindow/ripdriver.h"
#include "cdwindow/ripformats.h"
#include "cdwindow/rippart.h"
#include "common/tray.h"
#include "encoding/failurenotice.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/support/fixtures.h"
#include "tests/support/smalldisk.h"

using namespace varelune::cdwindow;
using namespace rip_testing;

namespace {

// Before any thread starts: the small disks are mounted where only this
// program and what it runs see them.
[[maybe_unused]] const bool kOwnMounts = testing_support::enterPrivateMounts();

constexpr int kFrames = 150;  // two seconds a track
// Below the size of every target's output of one track of noise.
constexpr qint64 kDiskBytes = 16 * 1024;

struct FullCase {
  int target;
  bool older;
};

class RipOnASmallDisk : public ::testing::TestWithParam<FullCase> {
 protected:
  void SetUp() override {
    testing_support::DiscImageSpec spec = testing_support::plainDisc(3, kFrames);
    spec.noise = true;
    SharedDisc *disc = sharedDisc(spec);
    ASSERT_NE(disc, nullptr);
    drive = &disc->drive;
    ASSERT_TRUE(scratch.isValid());
    varelune::setProgramFolder(disc->programs.path);
    varelune::setTrayShell(&tray);
    varelune::TrayIconData = {};
    varelune::TrayIconData.id = 1;
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Add, varelune::TrayIconData);
  }
  void TearDown() override {
    window.reset();
    varelune::Shell_NotifyIconA(varelune::NotifyIconMessage::Delete, varelune::TrayIconData);
    varelune::setTrayShell(nullptr);
  }

  QString folder() const { return scratch.filePath(QStringLiteral("disk")); }
  QString output(int track, int target) const {
    return folder() + QLatin1Char('/') + QString::fromUtf8("音軌 %1").arg(track) +
           QString::fromLatin1(ripTarget(target)->extension);
  }

  // Every track ticked, the target chosen, and the start button clicked.
  void rip(int target) {
    window = std::make_unique<frmConvert>();
    window->Form_Load();
    window->selectEntry(window->CDDrive, drive->drive());
    CdRipPart *part = window->findChild<CdRipPart *>();
    ASSERT_NE(part, nullptr);
    part->FilePath->setText(folder() + QLatin1Char('/'));
    window->show();
    part->selectEntry(part->ComCodeSet, target);
    for (int row = 0; row < window->LvCD->topLevelItemCount(); ++row)
      window->LvCD->topLevelItem(row)->setCheckState(0, Qt::Checked);
    tray.messages.clear();
    (target == kWmaTarget ? window->CmdConvertWma : window->CmdConvert)->click();
  }

  ImageDrive *drive = nullptr;
  NoticeRecorder tray;
  std::unique_ptr<frmConvert> window;
  QTemporaryDir scratch;
};

TEST_P(RipOnASmallDisk, EndsWithTheFailureNoticeAndKeepsOnlyTheOlderFile) {
  const FullCase c = GetParam();
  testing_support::SmallDisk disk(folder(), kDiskBytes);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  const QByteArray older = QByteArray("an older output of the user's, ") + QByteArray(3000, 'Z');
  if (c.older) {
    ASSERT_TRUE(testing_support::writeFile(output(2, c.target), older));
  }
  rip(c.target);
  ASSERT_GE(tray.messages.size(), 1);
  // Every track, none of which fits, is named.
  QStringList told;
  for (int track = 1; track <= 3; ++track)
    told << varelune::encoding::failureNotice(output(track, c.target), {});
  EXPECT_EQ(tray.messages.mid(1), told);
  const QStringList left = filesIn(folder());
  if (c.older) {
    EXPECT_EQ(left, QStringList{QFileInfo(output(2, c.target)).fileName()});
    EXPECT_EQ(testing_support::readFile(output(2, c.target)), older);
  } else {
    EXPECT_EQ(left, QStringList());
  }
  window.reset();
}

std::vector<FullCase> everyTarget() {
  std::vector<FullCase> cases;
  // PAC has no encoder on this system (its own test says so).
  for (int target = 0; target <= 12; ++target)
    for (bool older : {true, false}) cases.push_back({target, older});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Rip, RipOnASmallDisk, ::testing::ValuesIn(everyTarget()),
                         [](const auto &info) {
                           return "T" + std::to_string(info.param.target) +
                                  (info.param.older ? "_Older" : "_None");
                         });

}  // namespace
