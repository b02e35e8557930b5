// Every way a rip can end, worked through the CD window's own buttons with
// the real encoders and a disc image as the drive: a read error in the
// middle of a track, a stop (a click, or the button's accessibility
// action), a full disk and the close box, each with and without an older
// file of the output's name.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "cdwindow/frmconvert.h"
#include "cdwindow/ripdriver.h"
#include "cdwindow/ripformats.h"
#include "cdwindow/rippart.h"
#include "common/id3v1.h"
#include "common/tray.h"
#include "controls/xp_progressbar.h"
#include "encoding/failurenotice.h"
#include "platform/shell/programfolder.h"
#include "tests/integration/cdwindow/riphelpers.h"
#include "tests/integration/cdwindow/ripwindow.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

using varelune::controls::XP_ProgressBar;

// Texts in failure messages as text.
void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

using namespace varelune::cdwindow;
using namespace rip_testing;

namespace {

constexpr int kFrames = 150;  // two seconds a track
constexpr double kSeconds = kFrames / 75.0;
// Below the size of every target's output of one track: the disk is full
// long before a track is done.
constexpr rlim_t kFullDiskBytes = 16 * 1024;

const QString kDone = ripDoneNotice();
const QString kStopped = QString::fromUtf8("CD 音軌轉換被使用者中止！");

QString beginNotice(int target) {
  return ripBeginNotice(target);
}

// Kills the first process under this one that runs `program`.
bool killDescendant(const QByteArray &program) {
  QStringList pending = childProcesses();
  while (!pending.isEmpty()) {
    const QString pid = pending.takeFirst();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == program)
      return ::kill(pid.toInt(), SIGKILL) == 0;
    pending << childProcesses(pid);
  }
  return false;
}

enum class End { ReadError, Stop, AccessibleStop, FullDisk, Close };

const char *endName(End end) {
  switch (end) {
    case End::ReadError:
      return "ReadError";
    case End::Stop:
      return "Stop";
    case End::AccessibleStop:
      return "AccessibleStop";
    case End::FullDisk:
      return "FullDisk";
    case End::Close:
      return "Close";
  }
  return "";
}

// Three tracks of two seconds of noise (no encoder makes a small file of it).
class RipEnds : public RipWindow {
 protected:
  testing_support::DiscImageSpec discSpec() const override {
    testing_support::DiscImageSpec spec = testing_support::plainDisc(3, kFrames);
    spec.noise = true;
    return spec;
  }
  double trackSeconds() const override { return kSeconds; }
  void tickAll() { tick(); }
};

struct EndCase {
  int target;
  End end;
  bool older;
};

class EveryEnd : public RipEnds, public ::testing::WithParamInterface<EndCase> {};

// Three ticked tracks; the end meets the second one (a full disk meets all).
TEST_P(EveryEnd, TheOlderFileStaysAndNothingElseIsLeft) {
  const EndCase c = GetParam();
  const QByteArray older = QByteArray("an older output of the user's, ") +
                           QByteArray::number(c.target) + QByteArray(3000, '\x5A');
  if (c.older) {
    ASSERT_TRUE(testing_support::writeFile(output(2, c.target), older));
  }
  openWindow(c.end == End::ReadError ? drive->brokenDrive() : drive->drive());
  chooseTarget(c.target);
  tickAll();
  QPushButton *button = startButton(c.target);
  bool acted = false;
  bool stillOpen = true;
  // The second track is being read, far enough that a shorter one holds
  // some audio: the first is made, the second not yet (an older second
  // file is there all along).
  const auto inTrack2 = [&] {
    return QFile::exists(output(1, c.target)) && (c.older || !QFile::exists(output(2, c.target))) &&
           window->EncProg->value() >= 30;
  };
  if (c.end == End::FullDisk) {
    const testing_support::FileSizeLimit full(kFullDiskBytes);
    rip(c.target);
  } else {
    rip(c.target, [&] {
      if (acted) return;
      if (c.end == End::ReadError && QFile::exists(output(1, c.target))) {
        acted = drive->cutBrokenDisc();
      } else if (c.end == End::Stop && inTrack2()) {
        acted = true;
        button->click();
      } else if (c.end == End::AccessibleStop && inTrack2()) {
        acted = true;
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        // The action clicks 100 ms after it is given, when the image drive
        // has read far more than a real one: the click lands in this track.
        QDeadlineTimer clicked(5000);
        while (button->text() != QString::fromUtf8("轉 換") && !clicked.hasExpired())
          QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      } else if (c.end == End::Close && inTrack2()) {
        acted = true;
        window->close();
        stillOpen = window->isVisible();
      }
    });
  }
  expectNoProcessLeft();
  EXPECT_EQ(button->text(), QString::fromUtf8("轉 換"));
  EXPECT_TRUE(part->ComCodeSet->isEnabled());
  const QString begin = beginNotice(c.target);
  QStringList expected;  // the names in the folder afterwards, hidden ones too
  switch (c.end) {
    case End::ReadError:
      EXPECT_TRUE(acted);
      EXPECT_EQ(tray.messages, (QStringList{begin, cannotReadDeviceNotice()}));
      expected << name(1, c.target);
      if (c.older) expected << name(2, c.target);
      EXPECT_TRUE(whole(1, c.target));
      break;
    case End::Stop:
    case End::AccessibleStop:
      // The cut track leaves nothing under its name (an older file stays),
      // and the rip says it was stopped, never that it succeeded.
      EXPECT_TRUE(acted);
      EXPECT_EQ(tray.messages, (QStringList{begin, kStopped}));
      expected << name(1, c.target);
      if (c.older) expected << name(2, c.target);
      EXPECT_TRUE(whole(1, c.target));
      break;
    case End::FullDisk: {
      // Each track that did not fit is named.
      QStringList told = {begin};
      for (int track = 1; track <= 3; ++track)
        told << varelune::encoding::failureNotice(output(track, c.target), {});
      EXPECT_EQ(tray.messages, told);
      if (c.older) expected << name(2, c.target);
      break;
    }
    case End::Close:
      // The window closes only through its quit button: the rip goes on.
      EXPECT_TRUE(acted);
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(tray.messages, (QStringList{begin, kDone}));
      expected << name(1, c.target) << name(2, c.target) << name(3, c.target);
      for (int track = 1; track <= 3; ++track) EXPECT_TRUE(whole(track, c.target)) << track;
      break;
  }
  expected.sort();
  EXPECT_EQ(filesIn(out.path()), expected);
  if (c.older && c.end != End::Close) {
    EXPECT_EQ(testing_support::readFile(output(2, c.target)), older);
  }
}

std::vector<EndCase> everyEnd() {
  std::vector<EndCase> cases;
  // PAC has no encoder on this system (its own test says so).
  for (int target = 0; target <= 12; ++target)
    for (End end : {End::ReadError, End::Stop, End::AccessibleStop, End::FullDisk, End::Close})
      for (bool older : {true, false}) cases.push_back({target, end, older});
  return cases;
}

// A track whose encoder fails is reported and leaves the older file; the
// rip goes on with the next track and ends with the failure notice.
TEST_F(RipEnds, GoesOnAfterAFailedTrack) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the encoder is killed mid-track" : "the encoder program is missing");
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    const QByteArray older("an older MP3 of the user's");
    ASSERT_TRUE(testing_support::writeFile(output(2, 1), older));
    // The window works in the program folder it loaded in; the one whose
    // programs go away comes after.
    openWindow(drive->drive());
    QTemporaryDir folder;
    ProgramFolder own;
    ASSERT_TRUE(own.setUp(folder.path()));
    chooseTarget(1);
    tickAll();
    bool removed = false, restored = false, acted = false, between = false;
    // The bar drops to 0 between the first and the second track.
    if (killed)
      QObject::connect(window->EncProg, &XP_ProgressBar::valueChanged, window->EncProg,
                       [&](int value) {
                         if (value == 0 && QFile::exists(output(1, 1))) between = true;
                         if (between && !acted && value >= 30) acted = killDescendant("lame");
                       });
    rip(1, [&] {
      if (killed) return;
      if (QFile::exists(output(1, 1)) && !removed)
        removed = own.removePlugin(QStringLiteral("LAME"));
      if (removed && !restored && tray.messages.size() > 1 &&
          tray.messages.last().startsWith(ripErrorNotice()))
        restored = QFile::link(QDir(testing_support::pluginsDir()).filePath(QStringLiteral("LAME")),
                               folder.filePath(QStringLiteral("Plugins/LAME")));
    });
    varelune::setProgramFolder(programs->path);
    EXPECT_TRUE(killed ? acted : restored);
    expectNoProcessLeft();
    // The failed track is named; a program that is not there is the cause.
    varelune::encoding::Failure why;
    if (!killed) {
      why.cause = varelune::encoding::Cause::NoEncoder;
      why.target = "MP3";
    }
    EXPECT_EQ(tray.messages,
              (QStringList{beginNotice(1), varelune::encoding::failureNotice(output(2, 1), why)}));
    EXPECT_EQ(filesIn(out.path()), (QStringList{name(1, 1), name(2, 1), name(3, 1)}));
    EXPECT_EQ(testing_support::readFile(output(2, 1)), older);
    EXPECT_TRUE(whole(1, 1));
    EXPECT_TRUE(whole(3, 1));
    window.reset();
  }
}

// The tag goes into an MP3 after its encoder; a tag that cannot be written
// (the disk full at exactly the encoder's bytes) is a failed track.
TEST_F(RipEnds, TagWriteFailureIsReported) {
  openWindow(drive->drive());
  chooseTarget(1);
  for (int row = 0; row < window->LvCD->topLevelItemCount(); ++row)
    window->LvCD->topLevelItem(row)->setCheckState(0, row == 1 ? Qt::Checked : Qt::Unchecked);
  rip(1);
  ASSERT_EQ(tray.messages, (QStringList{beginNotice(1), kDone}));
  const QByteArray untagged = testing_support::readFile(output(2, 1));
  ASSERT_GT(untagged.size(), 0);
  ASSERT_TRUE(QFile::remove(output(2, 1)));
  part->ChkID3->setChecked(true);
  part->txtTitre->setText(QStringLiteral("Title"));
  tray.messages.clear();
  {
    const testing_support::FileSizeLimit full(rlim_t(untagged.size()));
    rip(1);
  }
  EXPECT_EQ(tray.messages,
            (QStringList{beginNotice(1), varelune::encoding::failureNotice(output(2, 1), {})}));
  // The same encoder bytes, whole; the tag is not there.
  EXPECT_EQ(testing_support::readFile(output(2, 1)), untagged);
  EXPECT_EQ(varelune::HasID3v1Tag(output(2, 1)), 0);
  // With room for it, the same rip tags the file and succeeds.
  tray.messages.clear();
  rip(1);
  EXPECT_EQ(tray.messages, (QStringList{beginNotice(1), kDone}));
  EXPECT_EQ(varelune::HasID3v1Tag(output(2, 1)), 1);
  expectNoProcessLeft();
}

INSTANTIATE_TEST_SUITE_P(Rip, EveryEnd, ::testing::ValuesIn(everyEnd()), [](const auto &info) {
  return "T" + std::to_string(info.param.target) + "_" + endName(info.param.end) +
         (info.param.older ? "_Older" : "_None");
});

}  // namespace
