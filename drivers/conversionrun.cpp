#include "drivers/conversionrun.h"
#include "drivers/olderoutput.h"

#include "common/paths.h"
#include "encoding/failurenotice.h"
#include "platform/base/fd.h"
#include "platform/base/leftovers.h"
#include "platform/base/runfolders.h"
#include "platform/base/wavheader.h"
#include "platform/shell/commandline.h"
#include "platform/shell/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

namespace varelune::drivers {

namespace {

QString text(const char *utf8) {
  return QString::fromUtf8(utf8);
}

// A path that begins with "-" would be read as a switch by the decoder.
QString pathArgument(const QString &path) {
  return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

// The size of the WAV header: a WAV file no longer than it holds no audio.
constexpr qint64 kWavHeaderBytes = 44;

// A WAV source in an encoding the target's encoder does not read as it is
// (ADPCM, A-law, float, 32-bit PCM). A file that is no WAV at all goes to
// the encoder, which reports it.
bool needsPcmCopy(const TargetFormat &target, const QString &path) {
  if (target.wavReads == WavReads::Any) return false;
  const base::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  const Result<base::WavInfo> header = base::readWavHeader(fd.get());
  return header.ok() &&
         !readsAsItIs(target.wavReads, header.value.format.formatTag, header.value.format.bits);
}

}  // namespace

CommandLine decoderCommandLine(const SourceFormat &source, const QString &sourcePath,
                               const QString &wavPath) {
  CommandLine line(programFolder() + QLatin1Char('/') + text(source.decoderProgram));
  line.word(text(source.decoderSwitch)).quoted(pathArgument(sourcePath));
  if (source.decoderSeparator) line.word(text(source.decoderSeparator));
  line.quoted(pathArgument(wavPath));
  return line;
}

ConversionRun::ConversionRun(const RunContext &context, const SourceFormat *source)
    : list_(context.rows),
      control_(context.control),
      encoders_(context.encoders),
      settings_(context.settings),
      source_(source) {}

void ConversionRun::convert() {
  if (!source_) return;
  openRun();
  switch (source_->pass) {
    case PassKind::None:
      itemLoop();
      endRun();
      break;
    case PassKind::DecodeToWav:
    case PassKind::ApeDecompress:
      preDecode();
      itemLoop();
      endRun();
      break;
    case PassKind::OutsideDecoder:
      decodeOutside();
      secondStage();
      break;
  }
}

void ConversionRun::openRun() {
  control_.MakeOutputFolder();
  // What an earlier run ended the hard way left there, before this one writes.
  const std::string folder = QFile::encodeName(folderPrefix()).toStdString();
  base::removeLeftoverTemporaries(folder);
  // Should this run end the hard way, the next start sweeps the folder.
  base::rememberRunFolder(base::RunWindow::Main, folder);
  control_.BeginConversion(outcome_);
  prepare();
}

void ConversionRun::prepare() {
  const int count = std::max(0, list_.rowCount());
  QStringList sources;
  for (int row = 0; row < count; ++row) sources << list_.itemText(row);
  planner_.emplace(sources);
  rows_.assign(static_cast<size_t>(count), Row{});
}

void ConversionRun::endRun() {
  if (control_.cancelled()) outcome_.stop();
  outcome_.finish();
  control_.EndConversion(outcome_);
}

QString ConversionRun::folderPrefix() const {
  return AddBackslash(settings_.outputFolder);
}

void ConversionRun::fail(int row, StepResult result) {
  if (row >= 0 && row < static_cast<int>(rows_.size()))
    rows_[static_cast<size_t>(row)].failed = true;
  outcome_.fail();
  // A file cut short by a stop is no failure of its own.
  if (control_.cancelled() || result.noticeShown) return;
  // In a batch, each failing item's notice names its own file.
  control_.ShowTrayBalloon(encoding::failureNotice(list_.itemText(row), {}), text(kTitle));
}

// ---- Temporary WAV files ------------------------------------------------

QString ConversionRun::planTemporary(int row, bool outputIsWav) {
  Row &state = rows_[static_cast<size_t>(row)];
  state.temporaryName = temporaryWavName(*source_, list_.itemText(row));
  // For the WAV target the decoded file is the output, which may replace a
  // file from before the run; otherwise it is a temporary file, which must not.
  state.temporaryPath =
      planner_->claim(folderPrefix(), state.temporaryName,
                      outputIsWav ? OutputPlanner::Use::Output : OutputPlanner::Use::Temporary);
  if (!state.temporaryPath.isEmpty()) list_.setSubItem1(row, state.temporaryPath);
  return state.temporaryPath;
}

bool ConversionRun::decodeRow(int row, bool outputIsWav) {
  const QString wav = planTemporary(row, outputIsWav);
  if (wav.isEmpty()) {
    fail(row);
    return false;
  }
  const QString sourcePath = list_.itemText(row);
  const TargetFormat *target = targetFormat(settings_.targetPosition);
  encoders_.beginItem(sourcePath, target ? target->name : nullptr);
  const OlderOutput older(wav);
  StepResult result;
  switch (source_->pass) {
    case PassKind::DecodeToWav:
      // A decode is stopped as an encode is: it keeps nothing.
      control_.setStopEnabled(true);
      result = encoders_.DecodeToWav(sourcePath, wav);
      control_.setStopEnabled(false);
      break;
    case PassKind::ApeDecompress:
      control_.setStopEnabled(true);
      result = encoders_.DecompressApe(sourcePath, wav);
      control_.setStopEnabled(false);
      break;
    case PassKind::OutsideDecoder:
      result = encoders_.RunAndWait(decoderCommandLine(*source_, sourcePath, wav));
      break;
    case PassKind::None:
      return false;
  }
  if (result.ok && looksWhole(wav, kWavHeaderBytes)) {
    // After a stop the name may still hold the older file: nothing was made.
    if (outputIsWav && older.isNew()) outcome_.fileMade();
    return true;
  }
  older.removeNew();
  fail(row, result);
  return false;
}

void ConversionRun::preDecode() {
  if (!source_ || !planner_) return;
  const int target = settings_.targetPosition;
  if (!contains(source_->wavInput, target)) return;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    decodeRow(row, target == kWavTargetPosition);
    // A stop during APE decompression ends the batch here.
    if (control_.cancelled()) return;
    control_.pumpMessages();
  }
}

void ConversionRun::decodeOutside() {
  // Every row, whatever the target; the target only says whether the WAV
  // files are the outputs.
  const bool outputIsWav = settings_.targetPosition == kWavTargetPosition;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    decodeRow(row, outputIsWav);
    // A stop ended the decoder, or came between two: no further one starts.
    if (control_.cancelled()) return;
    control_.pumpMessages();
    if (control_.cancelled()) return;
  }
}

void ConversionRun::adoptTemporaryWavs() {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    Row &state = rows_[static_cast<size_t>(row)];
    state.temporaryPath = list_.subItem1(row);
    state.temporaryName = GetFileName(state.temporaryPath);
    if (planner_->isSource(state.temporaryPath) || !looksWhole(state.temporaryPath)) {
      fail(row);
      continue;
    }
    planner_->adopt(state.temporaryPath, OutputPlanner::Use::Temporary);
  }
}

void ConversionRun::deleteTemporary(int row) {
  const QString &path = rows_[static_cast<size_t>(row)].temporaryPath;
  if (planner_->isTemporary(path) && !planner_->isSource(path)) QFile::remove(path);
}

// ---- The item loop --------------------------------------------------------

void ConversionRun::itemLoop() {
  // A stop during the pre-decoding pass: no item is started.
  if (control_.cancelled()) return;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const int target = settings_.targetPosition;
    if (source_->pass == PassKind::None && target == kWavTargetPosition) {
      control_.ShowTrayBalloon(text(kWavToWavNotice), text(kTitle));
      outcome_.fail();
      return;
    }
    convertRow(row, target);
    if (control_.cancelled()) return;
    control_.pumpMessages();
    // A stop that came in with the pumped events: the next item never starts.
    if (control_.cancelled()) return;
  }
}

bool ConversionRun::convertRow(int row, int targetPosition) {
  const TargetFormat *target = targetFormat(targetPosition);
  if (!target || !target->encode) return false;
  if (source_->pass != PassKind::None && contains(source_->wavInput, targetPosition)) {
    wavInputBranch(row, *target);
    if (settings_.deleteTempWav) deleteTemporary(row);
  } else {
    directBranch(row, *target);
  }
  return true;
}

void ConversionRun::directBranch(int row, const TargetFormat &target) {
  const QString sourcePath = list_.itemText(row);
  encoders_.beginItem(sourcePath, target.name);
  const QString output = planner_->claim(
      folderPrefix(), directOutputName(*source_, sourcePath, target), OutputPlanner::Use::Output);
  if (output.isEmpty()) {
    fail(row);
    return;
  }
  list_.setSubItem1(row, output);
  if (source_->pass == PassKind::None && needsPcmCopy(target, sourcePath))
    encodeFromPcmCopy(row, target, sourcePath, output);
  else
    encode(row, target, sourcePath, output);
}

void ConversionRun::encodeFromPcmCopy(int row, const TargetFormat &target, const QString &source,
                                      const QString &output) {
  // The copy is a temporary WAV of the run (a free name, never a file from
  // before it) and goes as soon as the item is done, whatever happened. Its
  // name is a plain one: the APE wrapper does not see hidden files.
  const QString wav = planner_->claim(folderPrefix(), temporaryWavName(*source_, source),
                                      OutputPlanner::Use::Temporary);
  if (wav.isEmpty()) {
    fail(row);
    return;
  }
  const auto removeCopy = qScopeGuard([&] {
    if (planner_->isTemporary(wav) && !planner_->isSource(wav)) QFile::remove(wav);
  });
  control_.setStopEnabled(true);
  const StepResult decoded = encoders_.DecodeToWav(source, wav);
  control_.setStopEnabled(false);
  // A stop during the decoding: the item is not encoded.
  if (control_.cancelled()) return;
  if (!decoded.ok || !looksWhole(wav, kWavHeaderBytes)) {
    fail(row, decoded);
    return;
  }
  encode(row, target, wav, output);
}

void ConversionRun::wavInputBranch(int row, const TargetFormat &target) {
  const Row &state = rows_[static_cast<size_t>(row)];
  // A row whose WAV was not made has failed already (or the pass never ran).
  if (state.failed) return;
  encoders_.beginItem(list_.itemText(row), target.name);
  if (state.temporaryPath.isEmpty()) {
    fail(row);
    return;
  }
  const QString output = planner_->claim(
      folderPrefix(), wavInputOutputName(state.temporaryName, target), OutputPlanner::Use::Output);
  if (output.isEmpty()) {
    fail(row);
    return;
  }
  list_.setTag(row, output);
  encode(row, target, state.temporaryPath, output);
}

void ConversionRun::encode(int row, const TargetFormat &target, const QString &input,
                           const QString &output) {
  const OlderOutput older(output);
  const StepResult result = (encoders_.*target.encode)(input, output);
  const bool whole = looksWhole(output);
  if (!whole) older.removeNew();  // an empty file is nobody's output
  if (!control_.cancelled() && !(result.ok && whole)) {
    older.removeNew();
    fail(row, result.ok ? StepResult::failed() : result);
    return;
  }
  // A stopped encode keeps nothing, and an older file it left in place is
  // not touched; only a file that was whole before the stop reached it is
  // under the name, new.
  const bool made = result.ok && whole && older.isNew();
  if (made) outcome_.fileMade();
  if (target.writesTag && made && settings_.id3) {
    const Id3Texts tag = settings_.id3Texts;
    encoders_.WriteID3v1Tag(output, tag.title, tag.artist, tag.album, tag.year, tag.comment,
                            encoders_.GenreIndex(tag.genre));
  }
}

// ---- Second stage of the outside-decoded sources --------------------------

void ConversionRun::secondStage() {
  if (!planner_) prepare();
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    // A stop during the decoding pass: no item is started.
    if (control_.cancelled()) break;
    const int position = settings_.targetPosition;
    const TargetFormat *target = targetFormat(position);
    if (target && target->encode) wavInputBranch(row, *target);
    if (control_.cancelled()) break;
    control_.pumpMessages();
    if (control_.cancelled()) break;
  }
  // All WAV files together, also after a stop; for the WAV target they are
  // the outputs.
  if (settings_.deleteTempWav && settings_.targetPosition != kWavTargetPosition) {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
      deleteTemporary(row);
      control_.pumpMessages();
    }
  }
  endRun();
}

}  // namespace varelune::drivers
