#pragma once

// A tray shell that records what the program asked of the desktop.

#include "platform/shell/notifyicon.h"

#include <QList>

namespace testing_support {

class RecordingTrayShell : public varelune::TrayShell {
 public:
  RecordingTrayShell() { varelune::setTrayShell(this); }
  ~RecordingTrayShell() override { varelune::setTrayShell(nullptr); }

  bool addIcon(const QString &newTip, const QString &newIcon) override {
    present = true;
    tip = newTip;
    icon = newIcon;
    return true;
  }
  bool updateIcon(const QString &newTip, const QString &newIcon) override {
    ++updates;
    if (!newTip.isEmpty()) tip = newTip;
    if (!newIcon.isEmpty()) icon = newIcon;
    return present;
  }
  void removeIcon() override { present = false; }
  void showNotice(const varelune::TrayNotice &notice) override { notices << notice; }

  bool present = false;
  QString tip;
  QString icon;
  int updates = 0;
  QList<varelune::TrayNotice> notices;  // the last one is the one shown
};

}  // namespace testing_support
