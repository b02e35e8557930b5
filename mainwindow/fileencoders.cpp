// The encoders run on a WAV file: the APE wrapper in-process, the others
// as outside programs waited for.
#include "common/cmacaudiosimple.h"
#include "common/process.h"
#include "mainwindow/commandlines.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

namespace varelune::mainwindow {

StepResult EncoderEngine::EncodeApe(cMACAudioSimple &wrapper, const QString &wav,
                                    const QString &ape) {
  observer_.setStopEnabled(true);
  if (refuseSameFile(wav, ape)) return failed(conversionErrorNotice());
  wrapper.setCompressionLevel(apeCompressionLevel(options_));
  wrapper.setWavFileName(wav);
  wrapper.setApeFileName(ape);
  const bool made = wrapper.Compress();
  observer_.setStopEnabled(false);
  if (!made || !outputLooksMade(ape)) return failed(conversionErrorNotice());
  return StepResult::done();
}

StepResult EncoderEngine::fileEncode(const CommandLine &commandLine, const QString &wav,
                                     const QString &output) {
  if (refuseSameFile(wav, output)) return failed(conversionErrorNotice());
  observer_.encoderStarting(commandLine);
  const ExitStatus status = RunAndWait(commandLine);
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
