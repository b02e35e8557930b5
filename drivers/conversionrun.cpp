#include "drivers/conversionrun.h"

#include "common/paths.h"
#include "platform/shell/commandline.h"
#include "platform/shell/programfolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

}  // namespace

CommandLine decoderCommandLine(const SourceFormat &source, const QString &sourcePath,
                               const QString &wavPath) {
  CommandLine line(programFolder() + QLatin1Char('/') + text(source.decoderProgram));
  line.word(text(source.decoderSwitch)).quoted(pathArgument(sourcePath));
  if (source.decoderSeparator) line.word(text(source.decoderSeparator));
  line.quoted(pathArgument(wavPath));
  return line;
}

ConversionRun::ConversionRun(ConversionHost &host, const SourceFormat *source)
    : host_(host), source_(source) {}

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
  host_.MakeOutputFolder();
  host_.BeginConversion();
  prepare();
}

void ConversionRun::prepare() {
  const int count = std::max(0, host_.rowCount());
  QStringList sources;
  for (int row = 0; row < count; ++row) sources << host_.itemText(row);
  planner_.emplace(sources);
  rows_.assign(static_cast<size_t>(count), Row{});
}

void ConversionRun::endRun() {
  RunEnd how = RunEnd::Completed;
  if (host_.cancelled())
    how = RunEnd::Stopped;
  else if (anyFailed_ || refused_)
    how = RunEnd::Failed;
  host_.EndConversion(how);
}

QString ConversionRun::folderPrefix() const {
  return AddBackslash(host_.outputFolderText());
}

void ConversionRun::fail(int row, StepResult result) {
  if (row >= 0 && row < static_cast<int>(rows_.size()))
    rows_[static_cast<size_t>(row)].failed = true;
  anyFailed_ = true;
  // A file cut short by a stop is no failure of its own.
  if (host_.cancelled() || result.noticeShown) return;
  host_.ShowTrayBalloon(text(kFailureNotice), text(kTitle));
}

// ---- Temporary WAV files ------------------------------------------------

QString ConversionRun::planTemporary(int row, bool outputIsWav) {
  Row &state = rows_[static_cast<size_t>(row)];
  state.temporaryName = temporaryWavName(*source_, host_.itemText(row));
  // For the WAV target the decoded file is the output, which may replace a
  // file from before the run; otherwise it is a temporary file, which must not.
  state.temporaryPath =
      planner_->claim(folderPrefix(), state.temporaryName,
                      outputIsWav ? OutputPlanner::Use::Output : OutputPlanner::Use::Temporary);
  if (!state.temporaryPath.isEmpty()) host_.setSubItem1(row, state.temporaryPath);
  return state.temporaryPath;
}

bool ConversionRun::decodeRow(int row, bool outputIsWav) {
  const QString wav = planTemporary(row, outputIsWav);
  if (wav.isEmpty()) {
    fail(row);
    return false;
  }
  const QString sourcePath = host_.itemText(row);
  bool existed = QFileInfo::exists(wav);
  StepResult result;
  switch (source_->pass) {
    case PassKind::DecodeToWav:
      result = host_.DecodeToWav(sourcePath, wav);
      break;
    case PassKind::ApeDecompress: {
      // Decompress refuses to write over a file; only a WAV output from
      // before the run can be there (a temporary name is always free).
      if (existed && QFile::remove(wav)) existed = false;
      host_.setStopEnabled(true);
      const bool ok = host_.DecompressApe(sourcePath, wav);
      host_.setStopEnabled(false);
      result = ok ? StepResult::done() : StepResult::failed();
      break;
    }
    case PassKind::OutsideDecoder:
      result = host_.RunAndWait(decoderCommandLine(*source_, sourcePath, wav)) == 0
                   ? StepResult::done()
                   : StepResult::failed();
      break;
    case PassKind::None:
      return false;
  }
  if (result.ok && looksWhole(wav, kWavHeaderBytes)) return true;
  if (!existed) QFile::remove(wav);
  fail(row, result);
  return false;
}

void ConversionRun::preDecode() {
  if (!source_ || !planner_) return;
  const int target = host_.targetPosition();
  if (!contains(source_->wavInput, target)) return;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    decodeRow(row, target == kWavTargetPosition);
    host_.pumpMessages();
  }
}

void ConversionRun::decodeOutside() {
  // Every row, whatever the target; the target only says whether the WAV
  // files are the outputs.
  const bool outputIsWav = host_.targetPosition() == kWavTargetPosition;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    decodeRow(row, outputIsWav);
    host_.pumpMessages();
  }
}

void ConversionRun::adoptTemporaryWavs() {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    Row &state = rows_[static_cast<size_t>(row)];
    state.temporaryPath = host_.subItem1(row);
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
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const int target = host_.targetPosition();
    if (source_->pass == PassKind::None && target == kWavTargetPosition) {
      host_.ShowTrayBalloon(text(kWavToWavNotice), text(kTitle));
      refused_ = true;
      return;
    }
    convertRow(row, target);
    if (host_.cancelled()) return;
    host_.pumpMessages();
    // A stop that came in with the pumped events: the next item never starts.
    if (host_.cancelled()) return;
  }
}

bool ConversionRun::convertRow(int row, int targetPosition) {
  const TargetFormat *target = targetFormat(targetPosition);
  if (!target || !target->encode) return false;
  if (source_->pass != PassKind::None && contains(source_->wavInput, targetPosition)) {
    wavInputBranch(row, *target);
    if (host_.deleteTempWavTicked()) deleteTemporary(row);
  } else {
    directBranch(row, *target);
  }
  return true;
}

void ConversionRun::directBranch(int row, const TargetFormat &target) {
  const QString sourcePath = host_.itemText(row);
  const QString output = planner_->claim(
      folderPrefix(), directOutputName(*source_, sourcePath, target), OutputPlanner::Use::Output);
  if (output.isEmpty()) {
    fail(row);
    return;
  }
  host_.setSubItem1(row, output);
  encode(row, target, sourcePath, output);
}

void ConversionRun::wavInputBranch(int row, const TargetFormat &target) {
  const Row &state = rows_[static_cast<size_t>(row)];
  // A row whose WAV was not made has failed already (or the pass never ran).
  if (state.failed) return;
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
  host_.setTag(row, output);
  encode(row, target, state.temporaryPath, output);
}

void ConversionRun::deleteExistingOutput(const QString &path) {
  if (QFileInfo::exists(path) && !planner_->isSource(path) && !planner_->isTemporary(path))
    QFile::remove(path);
}

void ConversionRun::encode(int row, const TargetFormat &target, const QString &input,
                           const QString &output) {
  if (target.deletesExisting) deleteExistingOutput(output);
  const bool existed = QFileInfo::exists(output);
  const StepResult result = (host_.*target.encode)(input, output);
  const bool whole = looksWhole(output);
  if (!whole) QFile::remove(output);  // an empty file is nobody's output
  if (!host_.cancelled() && !(result.ok && whole)) {
    if (!existed) QFile::remove(output);
    fail(row, result.ok ? StepResult::failed() : result);
    return;
  }
  // A stopped encode keeps its partial output, and an MP3 one its tag.
  if (target.writesTag && whole && host_.id3Ticked()) {
    const Id3Texts tag = host_.id3Texts();
    host_.WriteID3v1Tag(output, tag.title, tag.artist, tag.album, tag.year, tag.comment,
                        host_.GenreIndex(tag.genre));
  }
}

// ---- Second stage of the outside-decoded sources --------------------------

void ConversionRun::secondStage() {
  if (!planner_) prepare();
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const int position = host_.targetPosition();
    const TargetFormat *target = targetFormat(position);
    if (target && target->encode) wavInputBranch(row, *target);
    if (host_.cancelled()) break;
    host_.pumpMessages();
    if (host_.cancelled()) break;
  }
  // All WAV files together, also after a stop; for the WAV target they are
  // the outputs.
  if (host_.deleteTempWavTicked() && host_.targetPosition() != kWavTargetPosition) {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
      deleteTemporary(row);
      host_.pumpMessages();
    }
  }
  endRun();
}

}  // namespace varelune::drivers
