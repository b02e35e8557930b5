#pragma once

#include <QString>

namespace varelune {
class CommandLine;
}

namespace varelune::mainwindow {

// How the encoder routines reach the window: the progress bar EncProg and
// the label LWav7, tray notices (titled "Varelune 2005"), the message pump
// and the stop button. The form implements it; tests use a recorder.
class EncoderObserver {
 public:
  virtual ~EncoderObserver() = default;
  virtual void setProgressBar(int value) = 0;
  virtual void setProgressLabel(const QString &text) = 0;
  virtual void notice(const QString &message) = 0;
  // One message-pump step; the stop command may run inside it.
  virtual void pumpMessages() = 0;
  virtual void setStopEnabled(bool enabled) = 0;
  // The outside program about to be started for the current file.
  virtual void encoderStarting(const CommandLine &) {}
};

}  // namespace varelune::mainwindow
