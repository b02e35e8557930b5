#pragma once

#include "cdwindow/cdwindowparts.h"

// The CD window's state as a part sees it, with a stream the test sets.
class FakeWindowState : public varelune::cdwindow::CdWindowState {
 public:
  DWORD stream = 0;
  int driveNumber() const override { return 0; }
  DWORD currentStream() const override { return stream; }
  void setCurrentStream(DWORD newStream) override { stream = newStream; }
  int currentTrack() const override { return 0; }
  std::vector<varelune::cdwindow::TrackListItem> trackItems() const override { return {}; }
  void setTrackText(int, const QString &) override {}
  void stopPlayback() override {}
  void SetTrackIcons(const QString &) override {}
  void lockInputs() override {}
  void unlockInputs() override {}
};
