// The encoders run on a WAV file: the APE wrapper in-process, the others
// as outside programs waited for.
#include "common/cmacaudiosimple.h"
#include "common/genres.h"
#include "common/id3v1.h"
#include "common/process.h"
#include "mainwindow/commandlines.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

namespace varelune::mainwindow {

StepResult EncoderEngine::EncodeApe(const QString &wav, const QString &ape) {
  observer_.setStopEnabled(true);
  if (!ape_ || refuseSameFile(wav, ape)) return failed(conversionErrorNotice());
  ape_->setCompressionLevel(apeCompressionLevel(options_));
  ape_->setWavFileName(wav);
  ape_->setApeFileName(ape);
  stopped_ = false;
  const bool made = ape_->Compress();
  // A click on the stop button that came while the library worked is
  // handled before the button goes off again.
  observer_.pumpMessages();
  observer_.setStopEnabled(false);
  // A cancelled compression leaves no file; one that ended first is whole.
  if (stopped_) return StepResult::done();
  if (!made || !outputLooksMade(ape)) return failed(conversionErrorNotice());
  return StepResult::done();
}

StepResult EncoderEngine::DecompressApe(const QString &apeFile, const QString &wavFile) {
  if (!ape_) return StepResult::failed();
  ape_->setApeFileName(apeFile);
  ape_->setWavFileName(wavFile);
  stopped_ = false;
  const bool made = ape_->Decompress();
  observer_.pumpMessages();
  return made && !stopped_ ? StepResult::done() : StepResult::failed();
}

StepResult EncoderEngine::RunAndWait(const CommandLine &commandLine) {
  // A decoder ended by a signal has not made its file either.
  return varelune::RunAndWait(commandLine).succeeded() ? StepResult::done() : StepResult::failed();
}

bool EncoderEngine::WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                                  const QString &album, const QString &year, const QString &comment,
                                  std::uint8_t genre) {
  return varelune::WriteID3v1Tag(file, title, artist, album, year, comment, genre);
}

std::uint8_t EncoderEngine::GenreIndex(const QString &name) const {
  return varelune::GenreIndex(name);
}

StepResult EncoderEngine::fileEncode(const CommandLine &commandLine, const QString &wav,
                                     const QString &output) {
  if (refuseSameFile(wav, output)) return failed(conversionErrorNotice());
  observer_.encoderStarting(commandLine);
  const ExitStatus status = varelune::RunAndWait(commandLine);
  if (!status.succeeded() || !outputLooksMade(output)) return failed(conversionErrorNotice());
  return StepResult::done();
}

StepResult EncoderEngine::EncodeWv(const QString &wav, const QString &output) {
  return fileEncode(wvCommandLine(options_, wav, output), wav, output);
}

StepResult EncoderEngine::EncodeTta(const QString &wav, const QString &output) {
  return fileEncode(ttaCommandLine(wav, output), wav, output);
}

StepResult EncoderEngine::EncodeOfr(const QString &wav, const QString &output) {
  return fileEncode(ofrCommandLine(options_, wav, output), wav, output);
}

StepResult EncoderEngine::EncodePac(const QString &wav, const QString &output) {
  return fileEncode(pacCommandLine(options_, wav, output), wav, output);
}

}  // namespace varelune::mainwindow
