#pragma once

// The CD window against disc images as drives, the real audio libraries
// and the private PulseAudio null sink of the test command.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "cdwindow/frmconvert.h"
#include "controls/velslider.h"

#include <QCheckBox>
#include <QTimer>
#include "tests/support/discimage.h"
#include "tests/unit/mainwindow/frmmain_fixture.h"

namespace cdwindow_testing {

// The images of the whole test run: the table of drives is read once.
struct Discs {
  testing_support::DiscImage plain;      // three audio tracks
  testing_support::DiscImage dataFirst;  // a data track, then two audio tracks
  int plainDrive = -1;
  int dataFirstDrive = -1;
};
const Discs &discs();
RecordingTray &tray();

// Pumps events until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000);

// A loaded CD window with the chosen drive.
std::unique_ptr<varelune::cdwindow::frmConvert> openWindow(int drive);

// Records what reaches the test's own null sink (44.1 kHz stereo 16-bit,
// the default for the program's output) from its monitor, into a file: a
// pipe that fills up would make the recorder drop audio.
class SinkRecorder {
 public:
  // True once the monitor's first silence has arrived.
  bool start();
  QByteArray stop();

 private:
  QTemporaryDir folder_;
  QProcess process_;
};

// Whether needle (a run of samples) occurs in haystack at a frame boundary.
bool containsSamples(const QByteArray &haystack, const QByteArray &needle);
// The largest absolute sample value.
int peakOf(const QByteArray &pcm);

}  // namespace cdwindow_testing
