#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/cdrom/drivestate.h"
#include "tests/support/discimage.h"
#include "tests/support/fixtures.h"

using namespace varelune::cdrom;

namespace {

class ImageDriveState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setenv("VARELUNE_CD_STATE", qPrintable(dir_.filePath(QStringLiteral("state"))), 1);
    image_ = testing_support::makeDiscImage(dir_.path(), testing_support::plainDisc(2));
    ASSERT_TRUE(image_.ok);
    drive_.device = image_.cuePath.toStdString();
    drive_.image = true;
  }
  void TearDown() override {
    setDoorLocked(drive_, false);
    unsetenv("VARELUNE_CD_STATE");
  }

  // The lock files in the state folder.
  QStringList lockFiles() const {
    const QDir state(dir_.filePath(QStringLiteral("state")));
    QStringList files;
    for (const QString &name : state.entryList({QStringLiteral("*.lock")}, QDir::Files))
      files << state.filePath(name);
    return files;
  }

  QTemporaryDir dir_;
  testing_support::DiscImage image_;
  Drive drive_;
};

// Runs body in a child process and returns how it ended.
template <typename Body>
int inChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST_F(ImageDriveState, TrayOpensAndCloses) {
  EXPECT_EQ(driveStatus(drive_), DriveStatus::Ready);
  ASSERT_TRUE(setTrayOpen(drive_, true));
  EXPECT_EQ(driveStatus(drive_), DriveStatus::TrayOpen);
  ASSERT_TRUE(setTrayOpen(drive_, false));
  EXPECT_EQ(driveStatus(drive_), DriveStatus::Ready);
}

TEST_F(ImageDriveState, LockedDoorRefusesToOpen) {
  ASSERT_TRUE(setDoorLocked(drive_, true));
  EXPECT_TRUE(isDoorLocked(drive_));
  EXPECT_FALSE(setTrayOpen(drive_, true));
  EXPECT_EQ(driveStatus(drive_), DriveStatus::Ready);
  ASSERT_TRUE(setDoorLocked(drive_, false));
  EXPECT_FALSE(isDoorLocked(drive_));
  EXPECT_TRUE(setTrayOpen(drive_, true));
}

// A drive of the table names its state by the cue it had when the table was
// read: the link to the cue moving later does not lose the door's lock, and
// every other path to that cue sees the same state.
TEST_F(ImageDriveState, AScannedDriveKeepsItsStateWhenItsLinkMoves) {
  QDir folder(dir_.path());
  ASSERT_TRUE(folder.mkdir(QStringLiteral("other")) && folder.mkdir(QStringLiteral("dev")));
  const testing_support::DiscImage other = testing_support::makeDiscImage(
      folder.filePath(QStringLiteral("other")), testing_support::plainDisc(3));
  ASSERT_TRUE(other.ok);
  const QString link = folder.filePath(QStringLiteral("drive.cue"));
  ASSERT_TRUE(QFile::link(image_.cuePath, link));
  DriveSources sources;
  sources.devFolder = folder.filePath(QStringLiteral("dev")).toStdString();
  sources.sysBlockFolder = sources.devFolder;
  sources.images = link.toStdString();
  const std::vector<Drive> table = scanDrives(sources);
  ASSERT_EQ(table.size(), 1u);
  const Drive &scanned = table.front();

  ASSERT_TRUE(setDoorLocked(scanned, true));
  EXPECT_TRUE(isDoorLocked(drive_));  // the cue by its own path
  ASSERT_TRUE(QFile::remove(link) && QFile::link(other.cuePath, link));
  EXPECT_TRUE(isDoorLocked(scanned));
  EXPECT_FALSE(setTrayOpen(scanned, true));
  ASSERT_TRUE(setDoorLocked(scanned, false));
  EXPECT_FALSE(isDoorLocked(drive_));
}

TEST_F(ImageDriveState, MediumThatIsGoneOrBroken) {
  testing_support::writeFile(image_.cuePath, "FILE \"disc.bin\" BINARY\n");
  EXPECT_EQ(driveStatus(drive_), DriveStatus::NotReady);
  testing_support::writeFile(image_.cuePath, {});
  EXPECT_EQ(driveStatus(drive_), DriveStatus::NoDisc);
  QFile::remove(image_.cuePath);
  EXPECT_EQ(driveStatus(drive_), DriveStatus::NoDisc);
  EXPECT_FALSE(isDoorLocked(drive_));
}

// Another process sees the state; exit and SIGTERM release a lock, and one
// whose process died without releasing it is no lock.
TEST_F(ImageDriveState, LocksAcrossProcesses) {
  const int crashed = inChild([&] {
    setDoorLocked(drive_, true);
    _exit(3);  // no exit handlers run
  });
  ASSERT_TRUE(WIFEXITED(crashed));
  EXPECT_FALSE(isDoorLocked(drive_));
  EXPECT_EQ(lockFiles().size(), 1);  // left behind, and ignored

  inChild([&] {
    setDoorLocked(drive_, true);
    std::exit(0);
  });
  EXPECT_FALSE(isDoorLocked(drive_));

  const int killed = inChild([&] {
    setDoorLocked(drive_, true);
    raise(SIGTERM);
    _exit(0);
  });
  EXPECT_TRUE(WIFSIGNALED(killed));
  EXPECT_EQ(WTERMSIG(killed), SIGTERM);
  EXPECT_FALSE(isDoorLocked(drive_));

  inChild([&] { setTrayOpen(drive_, true); });
  EXPECT_EQ(driveStatus(drive_), DriveStatus::TrayOpen);
}

// A process killed outright runs no handler: its lock file stays, but the
// lock goes with the process, and the tray opens again.
TEST_F(ImageDriveState, TheLockOfAKilledProcessIsNoLock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const char held = setDoorLocked(drive_, true) ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, 'y');
  // While it lives, its lock holds for everyone.
  EXPECT_TRUE(isDoorLocked(drive_));
  EXPECT_FALSE(setTrayOpen(drive_, true));

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(lockFiles().size(), 1);
  EXPECT_FALSE(isDoorLocked(drive_));
  EXPECT_TRUE(setTrayOpen(drive_, true));
  ASSERT_TRUE(setTrayOpen(drive_, false));
  // Locking again takes the place of the stale lock.
  ASSERT_TRUE(setDoorLocked(drive_, true));
  EXPECT_TRUE(isDoorLocked(drive_));
}

// What a lock file may hold that names no running holder.
TEST_F(ImageDriveState, ALockFileWithoutALivingOwnerIsNoLock) {
  ASSERT_TRUE(setDoorLocked(drive_, true));
  const QStringList files = lockFiles();
  ASSERT_EQ(files.size(), 1);
  const QString lockFile = files[0];
  const QByteArray self = QByteArray::number(qint64(getpid()));
  const struct {
    QByteArray content;
    bool locked;
  } cases[] = {
      {self + "\n", true},       // an owner named by number alone
      {self + " 1\n", false},    // the number now belongs to a later process
      {"999999999 5\n", false},  // no such process
      {"", false},               // no owner at all
      {"not a number\n", false},
      {"-1\n", false},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(testing_support::writeFile(lockFile, c.content));
    EXPECT_EQ(isDoorLocked(drive_), c.locked) << c.content.constData();
    EXPECT_EQ(setTrayOpen(drive_, true), !c.locked) << c.content.constData();
    setTrayOpen(drive_, false);
  }
}

TEST(DriveState, IndexOutsideTheTable) {
  EXPECT_EQ(driveStatus(1000), DriveStatus::NoDisc);
  EXPECT_FALSE(setDoorLocked(-1, true));
  EXPECT_FALSE(isDoorLocked(1000));
  EXPECT_FALSE(setTrayOpen(1000, true));
}

// A device node that is no drive (or cannot be opened) answers at once.
TEST(DriveState, DeviceThatIsNoDrive) {
  Drive drive;
  drive.device = "/dev/null";
  EXPECT_EQ(driveStatus(drive), DriveStatus::NoDisc);
  EXPECT_FALSE(setDoorLocked(drive, true));
  EXPECT_FALSE(isDoorLocked(drive));
  drive.device = "/nonexistent/sr9";
  EXPECT_EQ(driveStatus(drive), DriveStatus::NoDisc);
  EXPECT_FALSE(setTrayOpen(drive, true));
}

// With a real drive, locking and unlocking goes through the kernel.
TEST(DriveState, RealDriveWhenPresent) {
  if (access("/dev/sr0", R_OK) != 0) GTEST_SKIP() << "no readable /dev/sr0";
  Drive drive;
  drive.device = "/dev/sr0";
  driveStatus(drive);
  if (setDoorLocked(drive, true)) {
    EXPECT_TRUE(isDoorLocked(drive));
    EXPECT_FALSE(setTrayOpen(drive, true));
    EXPECT_TRUE(setDoorLocked(drive, false));
  }
}
