/*
 * Stands in for the window as the encoder routines see it, keeping each observer call in public
 * fields that tests read afterwards: the last and every progress value, the label, notices, pump
 * count, stop state and the display text of each command line started.
 */
#pragma once

#include <QStringList>

#include <functional>

#include "mainwindow/encoderobserver.h"
#include "platform/shell/commandline.h"

// The window as the encoder routines see it, recorded.
class EncoderRecorder : public varelune::mainwindow::EncoderObserver {
 public:
  void setProgressBar(int value) override {
    bar = value;
    bars << value;
  }
  void setProgressLabel(const QString &text) override { label = text; }
  void notice(const QString &message) override { notices << message; }
  void pumpMessages() override {
    ++pumps;
    if (onPump) onPump();
  }
  void setStopEnabled(bool enabled) override { stopEnabled = enabled; }
  void encoderStarting(const varelune::CommandLine &line) override {
    commandLines << line.display();
  }

  int bar = 0;
  QList<int> bars;
  QString label;
  QStringList notices;
  QStringList commandLines;
  int pumps = 0;
  bool stopEnabled = false;
  // Run on each pump when set, so a test can act in the middle of an encode.
  std::function<void()> onPump;
};
