#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "drivers/runseams.h"
#include "encoding/encoderoptions.h"
#include "platform/shell/process.h"

namespace varelune {
class CommandLine;
class cMACAudioSimple;
}  // namespace varelune

namespace varelune::mainwindow {

class EncoderObserver;

using drivers::StepResult;
using encoding::EncoderOptions;

// The samples a decode stream delivers: the designed 16 bits (8 for 8-bit
// sources), or every bit of a deeper lossless source, for the roads into
// lossless targets.
enum class SampleDepth { Designed, Source };

// The notices of the encoder routines.
QString cannotReadSourceNotice();  // "Varelune 2005 無法讀取來源檔案..."
QString conversionErrorNotice();   // "Varelune 2005 在轉換檔案時發生錯誤..."

// The main window's encoder routines and their shared state: the current
// decode stream, the current encoder and the read buffer. One file at a
// time; every routine returns whether its file was made. Widget-free: the
// drivers call it directly, with the options taken when the run started.
class EncoderEngine : public drivers::Encoders {
 public:
  // ape: the APE codec wrapper the APE routines use (none: they fail).
  explicit EncoderEngine(EncoderObserver &observer, cMACAudioSimple *ape = nullptr);

  // The options panel as the form read it when the run started.
  void setOptions(const EncoderOptions &options) { options_ = options; }
  const EncoderOptions &options() const { return options_; }
  void setApeWrapper(cMACAudioSimple *ape) { ape_ = ape; }

  std::uint32_t OpenDecodeStream(const QString &path, SampleDepth depth = SampleDepth::Designed);
  // Pumps the stream into its encoder; the bytes it delivered.
  std::uint64_t RunEncoder();
  StepResult DecodeToWav(const QString &source, const QString &wav) override;

  StepResult EncodeMp3(const QString &input, const QString &output) override;
  StepResult EncodeMpc(const QString &input, const QString &output) override;
  StepResult EncodeOgg(const QString &input, const QString &output) override;
  StepResult EncodeFlac(const QString &input, const QString &output) override;
  StepResult EncodeAac(const QString &input, const QString &output) override;
  StepResult EncodeShn(const QString &input, const QString &output) override;

  StepResult EncodeApe(const QString &wav, const QString &ape) override;
  StepResult EncodeWv(const QString &wav, const QString &output) override;
  StepResult EncodeTta(const QString &wav, const QString &output) override;
  StepResult EncodeOfr(const QString &wav, const QString &output) override;
  StepResult EncodePac(const QString &wav, const QString &output) override;

  StepResult EncodeWma(const QString &input, const QString &output) override;

  StepResult DecompressApe(const QString &apeFile, const QString &wavFile) override;
  StepResult RunAndWait(const varelune::CommandLine &commandLine) override;
  bool WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                     const QString &album, const QString &year, const QString &comment,
                     std::uint8_t genre) override;
  std::uint8_t GenreIndex(const QString &name) const override;

  // The audio part of the stop command: closes the WMA encoder, stops the
  // piped encoder and frees the decode stream. A stopped output is kept,
  // properly closed, only where it replaces nothing: over a file that was
  // there before, the encoder abandons it and the older file stays. An
  // encoder run on a WAV file is ended and keeps nothing.
  void StopEncoders();

  std::uint32_t EncStream = 0;
  std::uint32_t EncHandle = 0;
  std::vector<char> EncBuffer;

 private:
  // An encoder that holds at most `mostBits` refuses a deeper source
  // rather than lose its low bits.
  StepResult pipedEncode(const CommandLine &commandLine, const QString &input,
                         const QString &output, SampleDepth depth = SampleDepth::Designed,
                         int mostBits = 32);
  // Bits of each sample EncStream delivers.
  int streamBits();
  StepResult fileEncode(const CommandLine &commandLine, const QString &wav, const QString &output);
  // An encoder on standard input fed with the bytes of a file as they are.
  StepResult pipedFileEncode(const CommandLine &commandLine, const QString &input,
                             const QString &output);
  // Runs an encoder of ours on a file until it ends, the window served
  // meanwhile; a stop ends it without its output.
  varelune::ExitStatus runFileEncoder(const CommandLine &commandLine);
  StepResult failed(const QString &notice);
  bool refuseSameFile(const QString &input, const QString &output);
  // The start of an item on standard input: false when it is refused.
  bool startPipedItem(const QString &input, const QString &output);
  void showProgress();
  void resetDisplays();

  EncoderObserver &observer_;
  cMACAudioSimple *ape_ = nullptr;
  EncoderOptions options_;
  bool stopped_ = false;  // set by StopEncoders during the current file
  // The current output's name held a file when the item began.
  bool replacesOlder_ = false;
};

// The output of a file counts as made when it exists and is not empty.
bool outputLooksMade(const QString &path);
// Two paths naming one file (the same canonical path).
bool sameFile(const QString &a, const QString &b);

}  // namespace varelune::mainwindow
