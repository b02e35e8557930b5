#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "drivers/conversionhost.h"
#include "mainwindow/encoderoptions.h"

class cMACAudioSimple;

namespace varelune {
class CommandLine;
}

namespace varelune::mainwindow {

class EncoderObserver;

using drivers::StepResult;

// The notices of the encoder routines.
QString cannotReadSourceNotice();  // "Varelune 2005 無法讀取來源檔案..."
QString conversionErrorNotice();   // "Varelune 2005 在轉換檔案時發生錯誤..."

// Progress of one file: (100 / length) * position rounded to one decimal;
// the bar gets it as a whole number, the label as "45.2 %" or "46 %".
struct FileProgress {
  int bar = 0;
  QString label;
};
bool fileProgress(std::uint64_t length, std::uint64_t position, FileProgress &progress);

// The main window's encoder routines and their shared state: the current
// decode stream, the current encoder and the read buffer. One file at a
// time; every routine returns whether its file was made.
class EncoderEngine {
 public:
  explicit EncoderEngine(EncoderObserver &observer);

  // The options panel as read by the form at the moment of the call.
  void setOptions(const EncoderOptions &options) { options_ = options; }
  const EncoderOptions &options() const { return options_; }

  std::uint32_t OpenDecodeStream(const QString &path);
  void RunEncoder();
  StepResult DecodeToWav(const QString &source, const QString &wav);

  StepResult EncodeMp3(const QString &input, const QString &output);
  StepResult EncodeMpc(const QString &input, const QString &output);
  StepResult EncodeOgg(const QString &input, const QString &output);
  StepResult EncodeFlac(const QString &input, const QString &output);
  StepResult EncodeAac(const QString &input, const QString &output);
  StepResult EncodeShn(const QString &input, const QString &output);

  StepResult EncodeApe(cMACAudioSimple &wrapper, const QString &wav, const QString &ape);
  StepResult EncodeWv(const QString &wav, const QString &output);
  StepResult EncodeTta(const QString &wav, const QString &output);
  StepResult EncodeOfr(const QString &wav, const QString &output);
  StepResult EncodePac(const QString &wav, const QString &output);

  StepResult EncodeWma(const QString &input, const QString &output);

  // The audio part of the stop command: closes the WMA encoder, stops the
  // piped encoder (its program sees the end of its input and finishes the
  // file) and frees the decode stream.
  void StopEncoders();

  std::uint32_t EncStream = 0;
  std::uint32_t EncHandle = 0;
  std::vector<char> EncBuffer;

 private:
  StepResult pipedEncode(const CommandLine &commandLine, const QString &input,
                         const QString &output);
  StepResult fileEncode(const CommandLine &commandLine, const QString &wav, const QString &output);
  StepResult failed(const QString &notice);
  bool refuseSameFile(const QString &input, const QString &output);
  void showProgress();
  void resetDisplays();

  EncoderObserver &observer_;
  EncoderOptions options_;
  bool stopped_ = false;  // set by StopEncoders during the current file
};

// The output of a file counts as made when it exists and is not empty.
bool outputLooksMade(const QString &path);
// Two paths naming one file (the same canonical path).
bool sameFile(const QString &a, const QString &b);

}  // namespace varelune::mainwindow
