#pragma once

// A disc image as the process's CD drive, the real audio libraries and a
// program folder of its own whose Plugins/ links to the real ones, so that
// a test can take one away.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "cdwindow/ripdriver.h"
#include "platform/shell/notifyicon.h"
#include "tests/support/discimage.h"

namespace rip_testing {

// The tray of a rip test: every notice the window gives, in order.
class NoticeRecorder final : public varelune::TrayShell {
 public:
  bool addIcon(const QString &, const QString &) override { return true; }
  bool updateIcon(const QString &, const QString &) override { return true; }
  void removeIcon() override {}
  void showNotice(const varelune::TrayNotice &notice) override { messages << notice.message; }
  QStringList messages;
};

class RipRecorder final : public varelune::cdwindow::RipObserver {
 public:
  QStringList notices;
  QStringList commandLines;
  int pumps = 0;
  bool stop = false;
  std::function<void(int)> onPump;

  void notice(const QString &m) override { notices << m; }
  void setProgressBar(int) override {}
  void setProgressLabel(const QString &) override {}
  void pumpMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  bool stopAsked() override { return stop; }
  void encoderStarting(const varelune::CommandLine &line) override;
};

// Two disc images as the last two drives of the table (VARELUNE_CD_IMAGES
// and a private drive-state folder, set before the audio libraries load):
// the disc of the spec, and a copy whose bin a test can cut in the middle of
// its second track while it is read, a read error there.
struct ImageDrive {
  bool setUp(const QString &folder, const testing_support::DiscImageSpec &spec,
             bool withBroken = true);
  int drive() const;
  int brokenDrive() const;
  bool cutBrokenDisc() const;
  bool mendBrokenDisc() const;
  testing_support::DiscImage image;
  testing_support::DiscImage broken;

 private:
  int count_ = 1;
};

// A program folder with Plugins/ linking each real program.
struct ProgramFolder {
  bool setUp(const QString &folder);
  bool removePlugin(const QString &name) const;
  QString path;
};

// The disc of one spec as a drive, with a program folder, made once a test
// program: the audio libraries and the drive table take the images' paths
// when they first load, so every suite of one program must read the same
// images. Made on the first call (nullptr, with the failure reported, when
// it cannot be) and removed when the program's tests end.
struct SharedDisc {
  QTemporaryDir dir;
  ImageDrive drive;
  ProgramFolder programs;
};
SharedDisc *sharedDisc(const testing_support::DiscImageSpec &spec);

// Seconds of audio FFmpeg decodes from a file; -1 when it cannot.
double decodedSeconds(const QString &path);
// The names in a folder, hidden ones too, once no temporary is going.
QStringList filesIn(const QString &folder);

}  // namespace rip_testing
