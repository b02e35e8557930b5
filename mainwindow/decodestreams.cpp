// Decode streams, the encoder pump and decoding to WAV.
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstring>

#include "common/modbass.h"
#include "mainwindow/encoderengine.h"
#include "mainwindow/encoderobserver.h"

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

void putLe32(char *at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putLe16(char *at, std::uint16_t v) {
  at[0] = static_cast<char>(v & 0xFF);
  at[1] = static_cast<char>((v >> 8) & 0xFF);
}

struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 16;
};

std::array<char, 44> wavHeader(const WavFormat &format, std::uint32_t dataSize) {
  std::array<char, 44> h{};
  const std::uint16_t blockAlign = static_cast<std::uint16_t>(format.channels * format.bits / 8);
  std::memcpy(h.data(), "RIFF", 4);
  putLe32(h.data() + 4, dataSize + 36);
  std::memcpy(h.data() + 8, "WAVE", 4);
  std::memcpy(h.data() + 12, "fmt ", 4);
  putLe32(h.data() + 16, 16);
  putLe16(h.data() + 20, 1);
  putLe16(h.data() + 22, format.channels);
  putLe32(h.data() + 24, format.rate);
  putLe32(h.data() + 28, static_cast<std::uint32_t>(blockAlign) * format.rate);
  putLe16(h.data() + 32, blockAlign);
  putLe16(h.data() + 34, format.bits);
  std::memcpy(h.data() + 36, "data", 4);
  putLe32(h.data() + 40, dataSize);
  return h;
}

}  // namespace

QString cannotReadSourceNotice() {
  return QString::fromUtf8("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...");
}

QString conversionErrorNotice() {
  return QString::fromUtf8("Varelune 2005 在轉換檔案時發生錯誤，可能原始檔案有問題或毀損...");
}

bool fileProgress(std::uint64_t length, std::uint64_t position, FileProgress &progress) {
  // Byte counts stay 64-bit: a stream over 2 GiB must not turn negative.
  if (length == 0) return false;
  const auto len = static_cast<double>(length);
  const auto pos = static_cast<double>(position);
  const double percent = std::nearbyint((100.0 / len) * pos * 10.0) / 10.0;
  progress.bar = static_cast<int>(std::nearbyint(percent));
  QString text = QString::number(percent, 'f', 1);
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  progress.label = text + QStringLiteral(" %");
  return true;
}

EncoderEngine::EncoderEngine(EncoderObserver &observer, cMACAudioSimple *ape)
    : observer_(observer), ape_(ape) {}

std::uint32_t EncoderEngine::OpenDecodeStream(const QString &path) {
  EncStream = 0;
  const QByteArray file = path.toUtf8();
  const char *name = file.constData();
  const auto plain = [&](auto create) { return create(FALSE, name, 0, 0, kDecodeAutoFree); };
  const auto byPath = [&](auto create) { return create(name, kDecodeAutoFree); };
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

void EncoderEngine::showProgress() {
  FileProgress progress;
  if (!fileProgress(bass().BASS_StreamGetLength(EncStream),
                    bass().BASS_ChannelGetPosition(EncStream), progress))
    return;
  observer_.setProgressBar(progress.bar);
  observer_.setProgressLabel(progress.label);
}

void EncoderEngine::resetDisplays() {
  observer_.setProgressBar(0);
  observer_.setProgressLabel(QStringLiteral("0 %"));
}

void EncoderEngine::RunEncoder() {
  if (EncHandle == 0) {
    observer_.notice(cannotReadSourceNotice());
    bass().BASS_Encode_Stop(EncStream);
    bass().BASS_StreamFree(EncStream);
    resetDisplays();
  }
  EncBuffer.resize(kPumpBlock);
  while (bass().BASS_ChannelIsActive(EncStream) != 0) {
    bass().BASS_ChannelGetData(EncStream, EncBuffer.data(), kPumpBlock);
    showProgress();
    observer_.pumpMessages();
  }
  bass().BASS_Encode_Stop(EncStream);
  bass().BASS_StreamFree(EncStream);
  resetDisplays();
  observer_.setStopEnabled(false);
}

StepResult EncoderEngine::DecodeToWav(const QString &source, const QString &wav) {
  // Truncating the WAV path must never destroy the source itself.
  if (refuseSameFile(source, wav)) return failed(conversionErrorNotice());
  stopped_ = false;
  bool opened = OpenDecodeStream(source) != 0;
  if (!opened) {
    observer_.notice(cannotReadSourceNotice());
    resetDisplays();
  }
  WavFormat format;
  BASS_CHANNELINFO info{};
  if (opened && bass().BASS_ChannelGetInfo(EncStream, &info)) {
    format.channels = static_cast<std::uint16_t>(info.chans);
    format.bits = (info.flags & 1) ? 8 : 16;
  }
  DWORD rate = 0;
  if (opened && bass().BASS_ChannelGetAttributes(EncStream, &rate, nullptr, nullptr))
    format.rate = rate;

  // The file is truncated when opened, so no tail of an older file stays
  // behind the new data; the sizes come from the bytes actually written.
  QFile file(wav);
  const bool writable = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  std::uint64_t written = 0;
  if (writable) file.write(wavHeader(format, 0).data(), 44);
  EncBuffer.resize(kWavBlock);
  bool writeFailed = !writable;
  while (opened && bass().BASS_ChannelIsActive(EncStream) != 0) {
    const std::uint32_t n = bass().BASS_ChannelGetData(EncStream, EncBuffer.data(), kWavBlock);
    if (n != 0 && n != kReadFailed && writable) {
      if (file.write(EncBuffer.data(), n) == static_cast<qint64>(n))
        written += n;
      else
        writeFailed = true;
    }
    showProgress();
    observer_.pumpMessages();
  }
  if (writable) {
    const auto dataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(written, 0xFFFFFFD0u));
    const auto header = wavHeader(format, dataSize);
    file.seek(4);
    file.write(header.data() + 4, 4);
    file.seek(40);
    file.write(header.data() + 40, 4);
    if (!file.flush()) writeFailed = true;
    file.close();
  }
  resetDisplays();
  if (!opened) return StepResult::failed(true);
  if (writeFailed || (written == 0 && !stopped_)) return failed(conversionErrorNotice());
  return StepResult::done();
}

}  // namespace varelune::mainwindow
