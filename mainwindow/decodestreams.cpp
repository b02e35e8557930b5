// Decode streams, the encoder pump and decoding to WAV.
#include <QFile>
#include <QFileInfo>

#include "common/modbass.h"
#include "encoding/fileprogress.h"
#include "mainwindow/audiofailure.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"
#include "platform/base/pendingwav.h"

namespace varelune::mainwindow {

namespace {

constexpr std::uint32_t kDecodeAutoFree = 0x240000;  // decode-only | auto-free
constexpr std::uint32_t kPumpBlock = 262144;
constexpr std::uint32_t kWavBlock = 20000;
constexpr std::uint32_t kReadFailed = 0xFFFFFFFF;

enum class Opener { Flac, Ofr, Plain, Wma, Aac, Mp4, Mpc, Ape };

struct OpenRow {
  const char *tail;
  Opener opener;
};

// Three-letter endings, tested in this order after "FLAC".
constexpr OpenRow kOpenRows[] = {
    {"OFR", Opener::Ofr}, {"OGG", Opener::Plain}, {"MP3", Opener::Plain}, {"WAV", Opener::Plain},
    {"WMA", Opener::Wma}, {"AAC", Opener::Aac},   {"MP4", Opener::Mp4},   {"M4A", Opener::Mp4},
    {"MPC", Opener::Mpc}, {"APE", Opener::Ape},
};

// The format a source's extension names, for a notice; nullptr for an
// ending that has no opener.
const char *sourceFormatName(const QString &path) {
  if (path.right(4).toUpper() == QLatin1String("FLAC")) return "FLAC";
  const QString tail = path.right(3).toUpper();
  if (tail == QLatin1String("OFR")) return "OptimFROG (OFR)";
  for (const OpenRow &row : kOpenRows)
    if (tail == QLatin1String(row.tail)) return row.tail;
  return nullptr;
}

// 8 with the 8-bit flag, else 16, as designed; more for a stream that keeps
// a deeper source's depth.
int sampleBits(const BASS_CHANNELINFO &info) {
  if (info.bits > 16) return static_cast<int>(info.bits);
  return (info.flags & BASS_SAMPLE_8BITS) ? 8 : 16;
}

}  // namespace

QString cannotReadSourceNotice(const QString &file) {
  return encoding::sourceReadNotice(file);
}

QString conversionErrorNotice() {
  return encoding::failureLeadIn();
}

EncoderEngine::EncoderEngine(EncoderObserver &observer, cMACAudioSimple *ape)
    : observer_(observer), ape_(ape) {}

EncoderEngine::~EncoderEngine() {
  if (varelune::bassLibrariesLoaded()) bass().VareluneBass_SetWaitProc(nullptr, nullptr);
}

int EncoderEngine::serveWait(void *engine) {
  auto *self = static_cast<EncoderEngine *>(engine);
  self->observer_.pumpMessages();
  return self->stopped_ ? FALSE : TRUE;
}

std::uint32_t EncoderEngine::OpenDecodeStream(const QString &path, SampleDepth depth) {
  EncStream = 0;
  bass().VareluneBass_SetWaitProc(&EncoderEngine::serveWait, this);
  const QByteArray file = path.toUtf8();
  const char *name = file.constData();
  const std::uint32_t flags =
      kDecodeAutoFree | (depth == SampleDepth::Source ? VARELUNE_STREAM_SOURCE_DEPTH : 0u);
  const auto plain = [&](auto create) { return create(FALSE, name, 0, 0, flags); };
  const auto byPath = [&](auto create) { return create(name, flags); };
  if (path.right(4).toUpper() == QLatin1String("FLAC")) {
    EncStream = plain(bass().BASS_FLAC_StreamCreateFile);
    return EncStream;
  }
  const QString tail = path.right(3).toUpper();
  for (const OpenRow &row : kOpenRows) {
    if (tail != QLatin1String(row.tail)) continue;
    switch (row.opener) {
      case Opener::Flac:
        break;
      case Opener::Ofr:
        EncStream = byPath(bass().BASS_OFR_StreamCreateFile);
        break;
      case Opener::Plain:
        EncStream = plain(bass().BASS_StreamCreateFile);
        break;
      case Opener::Wma:
        EncStream = plain(bass().BASS_WMA_StreamCreateFile);
        break;
      case Opener::Aac:
        EncStream = byPath(bass().BASS_AAC_StreamCreateFile);
        break;
      case Opener::Mp4:
        EncStream = byPath(bass().BASS_MP4_StreamCreateFile);
        break;
      case Opener::Mpc:
        EncStream = byPath(bass().BASS_MPC_StreamCreateFile);
        break;
      case Opener::Ape:
        EncStream = byPath(bass().BASS_APE_StreamCreateFile);
        break;
    }
    break;
  }
  return EncStream;
}

encoding::SourceShape EncoderEngine::streamShape(SampleDepth depth) {
  encoding::SourceShape shape;
  BASS_CHANNELINFO info{};
  if (!bass().BASS_ChannelGetInfo(EncStream, &info)) return shape;
  shape.channels = static_cast<int>(info.chans);
  shape.rate = info.freq;
  const int delivered = sampleBits(info);
  const int own = static_cast<int>(info.origres);
  shape.bits = own > 0 ? own : delivered;
  // Asked for every bit, the stream still delivers fewer: float samples
  // (or others it cannot keep), which no integer target holds exactly.
  shape.floatSamples = depth == SampleDepth::Source && own > delivered;
  return shape;
}

void EncoderEngine::sourceNotOpened(const QString &input) {
  // A stop gave the opening up: nothing to tell.
  if (stopped_) return;
  encoding::Failure failure;
  failure.format = sourceFormatName(input);
  // Without an opener of its ending the library was not asked: its code is
  // an older call's.
  if (failure.format)
    failure.cause = causeOfAudioError(static_cast<int>(bass().BASS_ErrorGetCode()));
  // Only a cause of its own is worth naming; else the designed read notice.
  if (failure.cause != encoding::Cause::NoDecoder && failure.cause != encoding::Cause::Damaged)
    observer_.notice(cannotReadSourceNotice(itemFile(input)));
  else
    observer_.notice(encoding::failureNotice(itemFile(input), failure));
}

void EncoderEngine::noteReadFailure() {
  const int code = static_cast<int>(bass().BASS_ErrorGetCode());
  // The end of the stream, or a stop that freed it, is no failure.
  if (stopped_ || code == BASS_OK || code == BASS_ERROR_ENDED || code == BASS_ERROR_HANDLE) return;
  if (readError_ == 0) readError_ = code;
}

void EncoderEngine::showProgress() {
  encoding::FileProgress progress;
  if (!encoding::fileProgress(bass().BASS_StreamGetLength(EncStream),
                              bass().BASS_ChannelGetPosition(EncStream), progress))
    return;
  observer_.setProgressBar(progress.bar);
  observer_.setProgressLabel(progress.label);
}

void EncoderEngine::resetDisplays() {
  observer_.setProgressBar(0);
  observer_.setProgressLabel(QStringLiteral("0 %"));
}

std::uint64_t EncoderEngine::RunEncoder() {
  readError_ = 0;
  if (EncHandle == 0) {
    // A source that did not open was told of already.
    if (EncStream != 0) observer_.notice(cannotReadSourceNotice(itemFile(pumpedInput_)));
    bass().BASS_Encode_Stop(EncStream);
    bass().BASS_StreamFree(EncStream);
    resetDisplays();
  }
  EncBuffer.resize(kPumpBlock);
  std::uint64_t pumped = 0;
  while (bass().BASS_ChannelIsActive(EncStream) != 0) {
    const std::uint32_t n = bass().BASS_ChannelGetData(EncStream, EncBuffer.data(), kPumpBlock);
    if (n != kReadFailed) {
      pumped += n;
    } else {
      noteReadFailure();
      if (readError_ != 0) break;
    }
    showProgress();
    observer_.pumpMessages();
  }
  // The input is whole: the encoder may keep its file. Without a single
  // sample, or cut by a read that failed, there is nothing to keep.
  if (pumped > 0 && readError_ == 0)
    bass().BASS_Encode_Stop(EncStream);
  else
    bass().VareluneBass_EncodeAbandon(EncStream);
  bass().BASS_StreamFree(EncStream);
  resetDisplays();
  observer_.setStopEnabled(false);
  return pumped;
}

StepResult EncoderEngine::DecodeToWav(const QString &source, const QString &wav) {
  // Truncating the WAV path must never destroy the source itself.
  if (refuseSameFile(source, wav)) return failedItem(source);
  stopped_ = false;
  readError_ = 0;
  // The WAV file feeds lossless targets or is the output itself: a deeper
  // lossless source keeps its depth (lossy encoders read it at 16 bits).
  if (OpenDecodeStream(source, SampleDepth::Source) == 0) {
    sourceNotOpened(source);
    resetDisplays();
    return StepResult::failed(true);
  }
  // The target the file is decoded for is checked before the decoding.
  const char *target = itemTarget_ ? itemTarget_ : "WAV";
  const encoding::SourceShape shape = streamShape(SampleDepth::Source);
  encoding::Failure refusal = checkLimits(target, shape);
  // This file holds integer samples: float ones would reach a target that
  // keeps every bit (a WAV or WavPack output) rounded.
  const encoding::TargetLimits *limits = encoding::targetLimits(target);
  if (refusal.cause == encoding::Cause::Unknown && shape.floatSamples && limits &&
      limits->mostBits != 0)
    refusal.cause = encoding::Cause::FloatNotDecoded;
  if (refusal.cause != encoding::Cause::Unknown) {
    bass().BASS_StreamFree(EncStream);
    resetDisplays();
    return failedItem(source, refusal);
  }
  base::WavFormat format;
  BASS_CHANNELINFO info{};
  if (bass().BASS_ChannelGetInfo(EncStream, &info)) {
    format.channels = static_cast<int>(info.chans);
    format.rate = info.freq;
    format.bits = sampleBits(info);
  }
  // Written under a temporary name: a failure or a stop leaves an older
  // file of the same name as it was, and nothing where there was none.
  base::PendingWav file;
  bool writeFailed = !file.create(QFile::encodeName(wav).toStdString(), format);
  EncBuffer.resize(kWavBlock);
  while (!writeFailed && bass().BASS_ChannelIsActive(EncStream) != 0) {
    const std::uint32_t n = bass().BASS_ChannelGetData(EncStream, EncBuffer.data(), kWavBlock);
    if (n == kReadFailed) {
      noteReadFailure();
      if (readError_ != 0) break;
    } else if (n != 0 && !file.write(EncBuffer.data(), n)) {
      writeFailed = true;
    }
    showProgress();
    observer_.pumpMessages();
  }
  // A stream cut short by a write error is freed here (a second free of a
  // stopped one is refused harmlessly).
  if (writeFailed || readError_ != 0) bass().BASS_StreamFree(EncStream);
  resetDisplays();
  if (writeFailed) return failedItem(source);
  // A decode cut by a failed read is no WAV of the source: nothing is kept.
  if (readError_ != 0) {
    file.discard();
    encoding::Failure failure;
    failure.cause = causeOfAudioError(readError_);
    return failedItem(source, failure);
  }
  // A stopped decode is cut: no WAV of the source, whatever it replaces.
  if (stopped_) {
    file.discard();
    return StepResult::done();
  }
  if (file.dataBytes() == 0) {
    file.discard();
    return failedItem(source);
  }
  if (!file.commit()) {
    file.discard();
    return failedItem(source);
  }
  return StepResult::done();
}

}  // namespace varelune::mainwindow
