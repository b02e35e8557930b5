// The encoders fed on their standard input by the audio library.
#include <QFileInfo>

#include "common/modbass.h"
#include "mainwindow/commandlines.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

namespace varelune::mainwindow {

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

bool EncoderEngine::refuseSameFile(const QString &input, const QString &output) {
  return sameFile(input, output);
}

StepResult EncoderEngine::pipedEncode(const CommandLine &commandLine, const QString &input,
                                      const QString &output) {
  observer_.setStopEnabled(true);
  if (refuseSameFile(input, output)) return failed(conversionErrorNotice());
  stopped_ = false;
  EncHandle = 0;
  OpenDecodeStream(input);
  const bool opened = EncStream != 0;
  if (!opened) {
    observer_.notice(cannotReadSourceNotice());
    observer_.setProgressLabel(QStringLiteral("0 %"));
    observer_.setProgressBar(0);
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
  RunEncoder();
  if (!opened || !started) return StepResult::failed(true);
  // A stop keeps the partial output, closed by its program.
  if (stopped_) return StepResult::done();
  int exitCode = 0;
  const bool ended = bass().BASS_Encode_GetExitCode(EncHandle, &exitCode);
  if ((ended && exitCode != 0) || !outputLooksMade(output)) return failed(conversionErrorNotice());
  return StepResult::done();
}

StepResult EncoderEngine::EncodeMp3(const QString &input, const QString &output) {
  return pipedEncode(mp3CommandLine(options_, output), input, output);
}

StepResult EncoderEngine::EncodeMpc(const QString &input, const QString &output) {
  return pipedEncode(mpcCommandLine(options_, output), input, output);
}

StepResult EncoderEngine::EncodeOgg(const QString &input, const QString &output) {
  return pipedEncode(oggCommandLine(options_, output), input, output);
}

StepResult EncoderEngine::EncodeFlac(const QString &input, const QString &output) {
  return pipedEncode(flacCommandLine(options_, output), input, output);
}

StepResult EncoderEngine::EncodeAac(const QString &input, const QString &output) {
  return pipedEncode(aacCommandLine(options_, output), input, output);
}

StepResult EncoderEngine::EncodeShn(const QString &input, const QString &output) {
  return pipedEncode(shnCommandLine(output), input, output);
}

void EncoderEngine::StopEncoders() {
  stopped_ = true;
  if (!varelune::bassLibrariesLoaded()) return;
  bass().BASS_WMA_EncodeClose(EncHandle);
  bass().BASS_Encode_Stop(EncStream);
  bass().BASS_StreamFree(EncStream);
}

}  // namespace varelune::mainwindow
