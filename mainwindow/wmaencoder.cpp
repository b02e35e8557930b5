// The in-process WMA encoder.
#include "common/modbass.h"
#include "common/wmanotice.h"
#include "encoding/commandlines.h"
#include "mainwindow/audiofailure.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"
#include "platform/base/pendingfile.h"

#include <QFile>

namespace varelune::mainwindow {

namespace {
constexpr std::uint32_t kBlock = 262144;
constexpr std::uint32_t kReadFailed = 0xFFFFFFFF;
constexpr std::uint32_t kWmaFlags = 0x10000;
}  // namespace

StepResult EncoderEngine::EncodeWma(const QString &input, const QString &output) {
  observer_.setStopEnabled(true);
  if (refuseSameFile(input, output)) return failedItem(input);
  stopped_ = false;
  readError_ = 0;
  const int bitRate = encoding::wmaBitRate(options_);
  EncHandle = 0;
  OpenDecodeStream(input);
  if (EncStream != 0) {
    const encoding::Failure refusal = checkLimits("WMA", streamShape(SampleDepth::Designed));
    if (refusal.cause != encoding::Cause::Unknown) {
      bass().BASS_StreamFree(EncStream);
      return failedItem(input, refusal);
    }
  }
  // The encoder writes a temporary file of ours, which takes the output's
  // name only once it is whole: a failed or stopped file leaves an older
  // output as it was, and nothing where there was none.
  base::PendingFile file;
  if (EncStream != 0 && file.create(QFile::encodeName(output).toStdString()) && file.close())
    EncHandle = bass().BASS_WMA_EncodeOpenFile(
        44100, 2, kWmaFlags, static_cast<std::uint32_t>(bitRate), file.path().c_str());
  const auto cleanUp = [this] {
    EncBuffer.clear();
    EncBuffer.shrink_to_fit();
    if (EncStream != 0) {
      bass().BASS_ChannelStop(EncStream);
      bass().BASS_StreamFree(EncStream);
    }
  };
  if (EncStream == 0 || EncHandle == 0) {
    cleanUp();
    // No encoder works now: the stop button goes off as after every file.
    // A rate the encoder cannot take is the cause to name, not the source.
    if (EncStream != 0 && !wmaEncodesBitRate(bitRate)) return failed(wmaBitRateNotice(bitRate));
    if (EncStream == 0) {
      sourceNotOpened(input);
      observer_.setStopEnabled(false);
      return StepResult::failed(true);
    }
    return failed(cannotReadSourceNotice(itemFile(input)));
  }
  // The file is declared 44100 Hz stereo; other inputs are converted to it
  // rather than written as they come, which would play at the wrong speed.
  BASS_CHANNELINFO info{};
  if (bass().BASS_ChannelGetInfo(EncStream, &info) &&
      (info.freq != 44100 || info.chans != 2 || (info.flags & BASS_SAMPLE_8BITS) != 0))
    bass().BASS_WMA_EncodeSetInput(EncHandle, info.freq, info.chans,
                                   info.flags & BASS_SAMPLE_8BITS);
  bass().BASS_WMA_EncodeSetTag(EncHandle, "", "");
  EncBuffer.resize(kBlock);
  bool writeFailed = false;
  bool readFailed = false;
  bool wroteAny = false;
  while (bass().BASS_ChannelIsActive(EncStream) != 0) {
    const std::uint32_t n = bass().BASS_ChannelGetData(EncStream, EncBuffer.data(), kBlock);
    if (n == 0 || n == kReadFailed) {
      if (stopped_ || bass().BASS_ChannelIsActive(EncStream) == 0) break;
      noteReadFailure();
      readFailed = true;
      break;
    }
    if (!bass().BASS_WMA_EncodeWrite(EncHandle, EncBuffer.data(), n)) {
      observer_.notice(encoding::failureNotice(itemFile(input), {}));
      writeFailed = true;
      break;
    }
    wroteAny = true;
    showProgress();
    observer_.pumpMessages();
  }
  // Every path closes the encoder, so what was written is a complete file;
  // a close refused after a stop closed it already is no failure.
  const bool closed = bass().BASS_WMA_EncodeClose(EncHandle) || stopped_;
  bass().BASS_StreamFree(EncStream);
  observer_.setProgressBar(0);
  observer_.setStopEnabled(false);
  cleanUp();
  if (writeFailed) return StepResult::failed(true);
  if ((readFailed || !closed) && !stopped_) {
    encoding::Failure failure;
    if (readFailed) failure.cause = causeOfAudioError(readError_);
    return failedItem(input, failure);
  }
  // A stopped file is cut: the temporary goes with `file`.
  if (stopped_) return StepResult::done();
  // A source without samples gives no file.
  if (!wroteAny) return failedItem(input);
  if (!outputLooksMade(QString::fromStdString(file.path())) || !file.commit())
    return failedItem(input);
  return StepResult::done();
}

}  // namespace varelune::mainwindow
