#pragma once

#include <QString>
#include <QTemporaryDir>

#include <vector>

#include "platform/shell/messagebox.h"
#include "platform/shell/notifyicon.h"

// What the desktop would have shown: the tray icon and every notice.
class RecordingTray : public varelune::TrayShell {
 public:
  bool addIcon(const QString &tip, const QString &icon) override {
    if (present) return false;
    present = true;
    this->tip = tip;
    this->icon = icon;
    ++added;
    return true;
  }
  bool updateIcon(const QString &tip, const QString &) override {
    this->tip = tip;
    return present;
  }
  void removeIcon() override { present = false; }
  void showNotice(const varelune::TrayNotice &notice) override { notices.push_back(notice); }

  bool present = false;
  int added = 0;
  QString tip;
  QString icon;  // as named at adding; empty: the program's own
  std::vector<varelune::TrayNotice> notices;
  QStringList messages() const {
    QStringList list;
    for (const auto &n : notices) list << n.message;
    return list;
  }
};

// Message boxes answered by the test and recorded.
struct RecordingBoxes {
  std::vector<varelune::MessageRequest> shown;
  varelune::MessageAnswer answer = varelune::MessageAnswer::Ok;
  void install();
  static void uninstall();
};

// A program folder holding the fake audio libraries under their three names.
class FakeProgramFolder {
 public:
  FakeProgramFolder();
  ~FakeProgramFolder();
  QString path() const { return dir_.path(); }
  void removeLibrary(const char *name);
  // How often the folder's Bass.Dll was asked to open the device; -1 when
  // it is not loaded.
  int deviceOpenings() const;

 private:
  QTemporaryDir dir_;
};

// The build's real audio libraries and program folder, for runs through
// the window; false when the libraries do not load.
bool useBuildsProgramFolder();
// Installs the recorder as the tray and adds the icon start-up would have
// added, which carries the notices.
bool addTrayIconFor(RecordingTray &tray);

// A socket name of this test process's own, so that a test never meets a
// running program.
QString testInstanceName(const char *suffix);
