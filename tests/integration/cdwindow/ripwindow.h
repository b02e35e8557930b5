#pragma once

// The CD window over a disc image as its drive, for tests that rip through
// the window's own buttons with the real encoders.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "cdwindow/frmconvert.h"
#include "cdwindow/rippart.h"
#include "tests/integration/cdwindow/riphelpers.h"

namespace rip_testing {

QString ripDoneNotice();
// The notice a rip to `target` begins with.
QString ripBeginNotice(int target);

// The processes a process started and that are still there (zombies too).
QStringList childProcesses(const QString &pid = QStringLiteral("self"));

class RipWindow : public ::testing::Test {
 protected:
  // The disc every test of one program reads (see sharedDisc).
  virtual testing_support::DiscImageSpec discSpec() const = 0;
  // The seconds of one track of that disc.
  virtual double trackSeconds() const = 0;

  void SetUp() override;
  void TearDown() override;

  void openWindow(int driveIndex);
  void chooseTarget(int target);
  // Ticks the tracks whose 1-based numbers are given; every track when none.
  void tick(const QList<int> &tracks = {});
  QPushButton *startButton(int target) const;
  // Clicks the start button; `during` runs at every pump of window events.
  void rip(int target, const std::function<void()> &during = {});
  QString output(int track, int target) const;
  QString name(int track, int target) const;
  bool whole(int track, int target) const;
  // Called once a rip is over: nothing it started may still run.
  void expectNoProcessLeft() const;

  ImageDrive *drive = nullptr;
  ProgramFolder *programs = nullptr;
  NoticeRecorder tray;
  std::unique_ptr<varelune::cdwindow::frmConvert> window;
  varelune::cdwindow::CdRipPart *part = nullptr;
  QTemporaryDir out;
};

}  // namespace rip_testing
