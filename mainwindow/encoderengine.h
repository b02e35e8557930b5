#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "drivers/runseams.h"
#include "encoding/encoderoptions.h"
#include "encoding/failurenotice.h"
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

// The notices of the encoder routines. Every failure of an item says the
// designed lead-in, then names its file and, where it is known, the cause
// (encoding::failureNotice).
// "Varelune 2005 無法讀取來源檔案...", then the file's name.
QString cannotReadSourceNotice(const QString &file);
QString conversionErrorNotice();  // "Varelune 2005 在轉換檔案時發生錯誤..."

// The main window's encoder routines and their shared state: the current
// decode stream, the current encoder and the read buffer. One file at a
// time; every routine returns whether its file was made. Widget-free: the
// drivers call it directly, with the options taken when the run started.
class EncoderEngine : public drivers::Encoders {
 public:
  // ape: the APE codec wrapper the APE routines use (none: they fail).
  explicit EncoderEngine(EncoderObserver &observer, cMACAudioSimple *ape = nullptr);
  ~EncoderEngine() override;

  // The options panel as the form read it when the run started.
  void setOptions(const EncoderOptions &options) { options_ = options; }
  const EncoderOptions &options() const { return options_; }
  void setApeWrapper(cMACAudioSimple *ape) { ape_ = ape; }

  void beginItem(const QString &source, const char *target) override;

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
  // piped encoder and frees the decode stream. A stopped output is cut, so
  // every encoder abandons it: nothing takes the output's name, and an older
  // file of that name stays byte for byte. An encoder run on a WAV file is
  // ended and keeps nothing.
  void StopEncoders();

  std::uint32_t EncStream = 0;
  std::uint32_t EncHandle = 0;
  std::vector<char> EncBuffer;

 private:
  // `target` names the row of the limits table the source is checked
  // against before the encoder starts: a source it cannot hold exactly is
  // refused rather than losing bits, channels or its rate.
  StepResult pipedEncode(const CommandLine &commandLine, const QString &input,
                         const QString &output, const char *target,
                         SampleDepth depth = SampleDepth::Designed);
  // What EncStream holds: its channels, rate and the source's own bits.
  encoding::SourceShape streamShape(SampleDepth depth);
  // The failure of the limits of `target` (Cause::Unknown when it fits).
  encoding::Failure checkLimits(const char *target, const encoding::SourceShape &shape) const;
  // The limits of `target` against a WAV file's header; fits when the
  // header cannot be read (the encoder then reports the file).
  encoding::Failure checkWavLimits(const char *target, const QString &wav) const;
  StepResult fileEncode(const CommandLine &commandLine, const QString &wav, const QString &output,
                        const char *target);
  // An encoder on standard input fed with the bytes of a file as they are.
  StepResult pipedFileEncode(const CommandLine &commandLine, const QString &input,
                             const QString &output);
  // Runs an encoder of ours on a file until it ends, the window served
  // meanwhile; a stop ends it without its output.
  varelune::ExitStatus runFileEncoder(const CommandLine &commandLine);
  StepResult failed(const QString &notice);
  // The item's notice with its file (the drivers' source, else `input`)
  // and the cause.
  StepResult failedItem(const QString &input, const encoding::Failure &failure = {});
  // A source the audio library did not open: the cause it gave, where it
  // names one, the designed read notice otherwise; either names the file.
  void sourceNotOpened(const QString &input);
  // The file an item's notice names: the drivers' source, else `input`.
  QString itemFile(const QString &input) const {
    return itemSource_.isEmpty() ? input : itemSource_;
  }
  // The cause of a read of EncStream that failed mid-stream (0: none).
  int readErrorCode() const { return readError_; }
  void noteReadFailure();
  bool refuseSameFile(const QString &input, const QString &output);
  // The start of an item on standard input: false when it is refused.
  bool startPipedItem(const QString &input, const QString &output);
  void showProgress();
  void resetDisplays();
  // While the audio library waits for an outside decoder of the source:
  // the window is served, and a stop gives the wait up.
  static int serveWait(void *engine);

  EncoderObserver &observer_;
  cMACAudioSimple *ape_ = nullptr;
  EncoderOptions options_;
  bool stopped_ = false;  // set by StopEncoders during the current file
  QString itemSource_;    // the drivers' source of the current item
  QString pumpedInput_;   // the input RunEncoder pumps, for its notice
  const char *itemTarget_ = nullptr;
  int readError_ = 0;  // audio library code of a failed read
};

// The output of a file counts as made when it exists and is not empty.
bool outputLooksMade(const QString &path);
// Two paths naming one file (the same canonical path).
bool sameFile(const QString &a, const QString &b);

}  // namespace varelune::mainwindow
