// The encoders fed on their standard input by the audio library.
#include <QFile>
#include <QFileInfo>

#include "common/modbass.h"
#include "encoding/commandlines.h"
#include "encoding/fileprogress.h"
#include "mainwindow/audiofailure.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"
#include "platform/base/wavheader.h"
#include "platform/shell/process.h"

namespace varelune::mainwindow {

namespace {

constexpr std::size_t kFileBlock = 262144;

// A PCM WAV file of more than 16 bits a sample.
bool isDeepPcmWav(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const auto header = base::readWavHeader(file.handle());
  return header && header.value.format.formatTag == base::kWavFormatPcm &&
         header.value.format.bits > 16 && header.value.format.bits <= 24;
}

}  // namespace

bool outputLooksMade(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

bool sameFile(const QString &a, const QString &b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

StepResult EncoderEngine::failed(const QString &notice) {
  observer_.notice(notice);
  observer_.setStopEnabled(false);
  return StepResult::failed(true);
}

StepResult EncoderEngine::failedItem(const QString &input, const encoding::Failure &failure) {
  return failed(encoding::failureNotice(itemFile(input), failure));
}

void EncoderEngine::beginItem(const QString &source, const char *target) {
  itemSource_ = source;
  itemTarget_ = target;
}

encoding::Failure EncoderEngine::checkLimits(const char *target,
                                             const encoding::SourceShape &shape) const {
  const encoding::TargetLimits *limits = encoding::targetLimits(target);
  return limits ? encoding::limitFailure(*limits, shape) : encoding::Failure{};
}

encoding::Failure EncoderEngine::checkWavLimits(const char *target, const QString &wav) const {
  QFile file(wav);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const auto header = base::readWavHeader(file.handle());
  if (!header) return {};
  const base::WavFormat &format = header.value.format;
  encoding::SourceShape shape;
  shape.channels = format.channels;
  shape.rate = format.rate;
  // Other encodings (ADPCM, A-law) reach the encoders as 16-bit samples.
  shape.bits = format.formatTag == base::kWavFormatPcm ? format.bits : 16;
  shape.floatSamples = format.formatTag == base::kWavFormatFloat;
  return checkLimits(target, shape);
}

bool EncoderEngine::refuseSameFile(const QString &input, const QString &output) {
  return sameFile(input, output);
}

bool EncoderEngine::startPipedItem(const QString &input, const QString &output) {
  observer_.setStopEnabled(true);
  if (refuseSameFile(input, output)) return false;
  stopped_ = false;
  return true;
}

StepResult EncoderEngine::pipedEncode(const CommandLine &commandLine, const QString &input,
                                      const QString &output, const char *target,
                                      SampleDepth depth) {
  if (!startPipedItem(input, output)) return failedItem(input);
  EncHandle = 0;
  pumpedInput_ = input;
  OpenDecodeStream(input, depth);
  const bool opened = EncStream != 0;
  if (opened) {
    const encoding::Failure refusal = checkLimits(target, streamShape(depth));
    if (refusal.cause != encoding::Cause::Unknown) {
      bass().BASS_StreamFree(EncStream);
      resetDisplays();
      return failedItem(input, refusal);
    }
  }
  if (!opened) {
    sourceNotOpened(input);
    observer_.setProgressLabel(QStringLiteral("0 %"));
    observer_.setProgressBar(0);
    // One notice names the file: no second one from the pump.
    observer_.setStopEnabled(false);
    return StepResult::failed(true);
  }
  if (opened && !commandLine.empty()) {
    observer_.encoderStarting(commandLine);
    const std::vector<std::string> words = commandLine.argv();
    std::vector<const char *> argv;
    argv.reserve(words.size() + 1);
    for (const std::string &word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    EncHandle = bass().BASS_Encode_Start(EncStream, argv.data(), 0, nullptr, nullptr);
  }
  const bool started = EncHandle != 0;
  const std::uint64_t pumped = RunEncoder();
  if (!opened || !started) return StepResult::failed(true);
  // A stopped encoder keeps nothing; an output whole before the stop
  // reached it is the driver's to find.
  if (stopped_) return StepResult::done();
  // A read that failed mid-stream: the encoder was abandoned, nothing kept.
  if (readError_ != 0) {
    encoding::Failure failure;
    failure.cause = causeOfAudioError(readError_);
    return failedItem(input, failure);
  }
  // A source without samples gives no file (its encoder was abandoned).
  if (pumped == 0) return failedItem(input);
  int exitCode = 0;
  const bool ended = bass().BASS_Encode_GetExitCode(EncHandle, &exitCode);
  if ((ended && exitCode != 0) || !outputLooksMade(output)) return failedItem(input);
  return StepResult::done();
}

StepResult EncoderEngine::EncodeMp3(const QString &input, const QString &output) {
  return pipedEncode(encoding::mp3CommandLine(options_, output), input, output, "MP3");
}

StepResult EncoderEngine::EncodeMpc(const QString &input, const QString &output) {
  return pipedEncode(encoding::mpcCommandLine(options_, output), input, output, "MPC");
}

StepResult EncoderEngine::EncodeOgg(const QString &input, const QString &output) {
  return pipedEncode(encoding::oggCommandLine(options_, output), input, output, "OGG");
}

StepResult EncoderEngine::EncodeFlac(const QString &input, const QString &output) {
  // A lossless encoder keeps every bit: a deeper WAV goes to it as it is,
  // any other source at its own depth.
  if (isDeepPcmWav(input)) {
    const encoding::Failure refusal = checkWavLimits("FLAC", input);
    if (refusal.cause != encoding::Cause::Unknown) return failedItem(input, refusal);
    return pipedFileEncode(encoding::flacCommandLine(options_, output), input, output);
  }
  return pipedEncode(encoding::flacCommandLine(options_, output), input, output, "FLAC",
                     SampleDepth::Source);
}

StepResult EncoderEngine::pipedFileEncode(const CommandLine &commandLine, const QString &input,
                                          const QString &output) {
  if (!startPipedItem(input, output)) return failedItem(input);
  QFile file(input);
  if (!file.open(QIODevice::ReadOnly)) {
    observer_.notice(cannotReadSourceNotice(itemFile(input)));
    resetDisplays();
    observer_.setStopEnabled(false);
    return StepResult::failed(true);
  }
  observer_.encoderStarting(commandLine);
  SpawnOptions options;
  options.input = SpawnOptions::Input::Pipe;
  options.commitToken = true;
  ChildProcess child = spawnProcess(commandLine, options);
  if (!child.valid()) return failedItem(input);
  std::vector<char> block(kFileBlock);
  const auto total = static_cast<std::uint64_t>(file.size());
  std::uint64_t sent = 0;
  bool readFailed = false;
  while (!stopped_) {
    const qint64 n = file.read(block.data(), static_cast<qint64>(block.size()));
    if (n <= 0) {
      readFailed = n < 0;
      break;
    }
    if (!child.writeInput(block.data(), static_cast<std::size_t>(n))) break;  // it ended
    sent += static_cast<std::uint64_t>(n);
    encoding::FileProgress progress;
    if (encoding::fileProgress(total, sent, progress)) {
      observer_.setProgressBar(progress.bar);
      observer_.setProgressLabel(progress.label);
    }
    observer_.pumpMessages();
  }
  // As on the stream road: a stopped file is no file.
  if (!readFailed && !stopped_)
    child.allowCommit();
  else
    child.abandon();
  const ExitStatus status = child.waitForExit();
  resetDisplays();
  observer_.setStopEnabled(false);
  if (stopped_) return StepResult::done();
  if (readFailed || !status.succeeded() || !outputLooksMade(output)) return failedItem(input);
  return StepResult::done();
}

StepResult EncoderEngine::EncodeAac(const QString &input, const QString &output) {
  return pipedEncode(encoding::aacCommandLine(options_, output), input, output, "AAC");
}

StepResult EncoderEngine::EncodeShn(const QString &input, const QString &output) {
  // Read at the source's own depth, so that a deeper one is refused by the
  // limits rather than losing its low bits.
  return pipedEncode(encoding::shnCommandLine(output), input, output, "SHN", SampleDepth::Source);
}

void EncoderEngine::StopEncoders() {
  // An encoder run on a file sees this in its wait and is abandoned.
  stopped_ = true;
  if (!varelune::bassLibrariesLoaded()) return;
  bass().BASS_WMA_EncodeClose(EncHandle);
  // What the encoder got so far is cut: it keeps nothing, and an older file
  // of the name stays.
  bass().VareluneBass_EncodeAbandon(EncStream);
  bass().BASS_StreamFree(EncStream);
}

}  // namespace varelune::mainwindow
