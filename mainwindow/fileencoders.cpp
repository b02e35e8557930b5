// The encoders run on a WAV file: the APE wrapper in-process, the others
// as outside programs waited for.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "common/cmacaudiosimple.h"
#include "common/genres.h"
#include "common/id3v1.h"
#include "common/process.h"
#include "encoding/commandlines.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"
#include "platform/ape/errors.h"
#include "platform/base/damagedsource.h"
#include "platform/base/wavheader.h"

namespace varelune::mainwindow {

namespace {

// A WAV file with at least one sample (a source of none fails for every
// target rather than giving an empty file).
bool wavHasSamples(const QString &wav) {
  QFile file(wav);
  if (!file.open(QIODevice::ReadOnly)) return true;  // the encoder reports it
  const auto header = base::readWavHeader(file.handle());
  if (!header) return true;
  return file.size() > static_cast<qint64>(header.value.dataOffset) &&
         (!header.value.lengthKnown || header.value.dataBytes > 0);
}

// The codec library's last error says the APE file's data failed its own
// checks (the wrapper records a library code with bit 4096 set).
bool apeDataDamaged() {
  const qint32 number = cMACAudioSimple::LastError().Number;
  return number == (ape::kErrorInvalidChecksum | 4096) ||
         number == (ape::kErrorDecompressingFrame | 4096);
}

encoding::Failure damagedSource() {
  encoding::Failure failure;
  failure.cause = encoding::Cause::Damaged;
  return failure;
}

// The formats read through an outside decoder, by the source's ending, for
// the notice when that decoder is not here.
const char *decodedFormatName(const QString &source) {
  static constexpr struct {
    const char *ending;
    const char *name;
  } kNames[] = {
      {".PAC", "LPAC (PAC)"}, {".WV", "WavPack (WV)"}, {".TTA", "TTA"}, {".SHN", "Shorten (SHN)"}};
  for (const auto &row : kNames)
    if (source.endsWith(QLatin1String(row.ending), Qt::CaseInsensitive)) return row.name;
  return nullptr;
}

}  // namespace

StepResult EncoderEngine::EncodeApe(const QString &wav, const QString &ape) {
  observer_.setStopEnabled(true);
  if (!ape_ || refuseSameFile(wav, ape)) return failedItem(wav);
  const encoding::Failure refusal = checkWavLimits("APE", wav);
  if (refusal.cause != encoding::Cause::Unknown) return failedItem(wav, refusal);
  ape_->setCompressionLevel(encoding::apeCompressionLevel(options_));
  ape_->setWavFileName(wav);
  ape_->setApeFileName(ape);
  // The drivers replace an older output: only a whole new file takes its name.
  ape_->setReplaceExistingOutput(true);
  stopped_ = false;
  const bool made = ape_->Compress();
  // A click on the stop button that came while the library worked is
  // handled before the button goes off again.
  observer_.pumpMessages();
  observer_.setStopEnabled(false);
  // A cancelled compression leaves no file; one that ended first is whole.
  if (stopped_) return StepResult::done();
  if (!made || !outputLooksMade(ape)) return failedItem(wav);
  return StepResult::done();
}

StepResult EncoderEngine::DecompressApe(const QString &apeFile, const QString &wavFile) {
  if (!ape_) return StepResult::failed();
  ape_->setApeFileName(apeFile);
  ape_->setWavFileName(wavFile);
  ape_->setReplaceExistingOutput(true);
  stopped_ = false;
  cMACAudioSimple::ClearLastError();
  const bool made = ape_->Decompress();
  observer_.pumpMessages();
  if (made && !stopped_) return StepResult::done();
  if (!stopped_ && apeDataDamaged()) return failedItem(apeFile, damagedSource());
  return StepResult::failed();
}

StepResult EncoderEngine::RunAndWait(const CommandLine &commandLine) {
  // A decoder that is not here (LPAC has none) is the cause to name.
  if (!QFileInfo(commandLine.resolvedProgram()).isExecutable()) {
    encoding::Failure failure;
    failure.cause = encoding::Cause::NoDecoder;
    failure.format = decodedFormatName(itemSource_);
    return failedItem(QString(), failure);
  }
  // Waited for as the encoders are: the window is served meanwhile and a
  // stop ends the decoder, which then keeps nothing. One ended by a signal
  // has not made its file either.
  const ExitStatus status = runFileEncoder(commandLine);
  if (status.succeeded()) return StepResult::done();
  // The decoder found the source's data damaged: say so, with the file.
  if (!stopped_ && status.kind == ExitStatus::Kind::Exited &&
      status.code == base::kExitSourceDamaged)
    return failedItem(itemSource_, damagedSource());
  return StepResult::failed();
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
                                     const QString &output, const char *target) {
  if (refuseSameFile(wav, output)) return failedItem(wav);
  // A target without its program here is named as the cause.
  if (!QFileInfo(commandLine.resolvedProgram()).isExecutable()) {
    encoding::Failure failure;
    failure.cause = encoding::Cause::NoEncoder;
    failure.target = target;
    return failedItem(wav, failure);
  }
  const encoding::Failure refusal = checkWavLimits(target, wav);
  if (refusal.cause != encoding::Cause::Unknown) return failedItem(wav, refusal);
  if (!wavHasSamples(wav)) return failedItem(wav);
  observer_.encoderStarting(commandLine);
  const ExitStatus status = runFileEncoder(commandLine);
  // A stopped encoder has kept nothing: an older file stays as it was.
  if (stopped_) return StepResult::done();
  if (!status.succeeded() || !outputLooksMade(output)) return failedItem(wav);
  return StepResult::done();
}

ExitStatus EncoderEngine::runFileEncoder(const CommandLine &commandLine) {
  ExitStatus status;
  ChildProcess child = startFileEncoder(commandLine, &status);
  if (!child.valid()) return status;
  stopped_ = false;
  observer_.setStopEnabled(true);
  std::optional<ExitStatus> ended;
  while (!(ended = child.pollExit())) {
    observer_.pumpMessages();
    // A cut file of these encoders is no file: a stop keeps nothing.
    if (stopped_) child.abandon();
    ::usleep(5000);
  }
  observer_.setStopEnabled(false);
  return *ended;
}

StepResult EncoderEngine::EncodeWv(const QString &wav, const QString &output) {
  return fileEncode(encoding::wvCommandLine(options_, wav, output), wav, output, "WV");
}

StepResult EncoderEngine::EncodeTta(const QString &wav, const QString &output) {
  return fileEncode(encoding::ttaCommandLine(wav, output), wav, output, "TTA");
}

StepResult EncoderEngine::EncodeOfr(const QString &wav, const QString &output) {
  return fileEncode(encoding::ofrCommandLine(options_, wav, output), wav, output, "OFR");
}

StepResult EncoderEngine::EncodePac(const QString &wav, const QString &output) {
  return fileEncode(encoding::pacCommandLine(options_, wav, output), wav, output, "PAC");
}

}  // namespace varelune::mainwindow
