// Debugging aid: compresses a WAV file, decodes the result with FFmpeg
// (CRC checking on) and reports the first sample that differs.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

#include "platform/ape/macdll.h"

namespace {

// Walks the RIFF chunks after the 12-byte header and returns the first data chunk's bytes, or
// empty when there is none; channels and bits are read from the low bytes at offsets 2 and 14 of a
// fmt chunk's body, so they keep the caller's values unless fmt comes before data.
QByteArray wavData(const QByteArray &wav, int *bits, int *channels) {
  int at = 12;
  while (at + 8 <= wav.size()) {
    const QByteArray id = wav.mid(at, 4);
    // The chunk's size, assembled little-endian from its four bytes.
    const auto size = quint32(quint8(wav[at + 4])) | quint32(quint8(wav[at + 5])) << 8 |
                      quint32(quint8(wav[at + 6])) << 16 | quint32(quint8(wav[at + 7])) << 24;
    if (id == "fmt ") {
      *channels = quint8(wav[at + 10]);
      *bits = quint8(wav[at + 22]);
    }
    if (id == "data") return wav.mid(at + 8, int(size));
    // Odd-sized chunks carry a pad byte, so a 9-byte chunk advances 8 + 9 + 1 = 18.
    at += 8 + int(size) + int(size & 1);
  }
  return {};
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s input.wav output.ape level\n", argv[0]);
    return 2;
  }
  // A level that is not a number reads as 0 through atoi.
  const int code =
      macdll::CompressFile(argv[1], argv[2], std::atoi(argv[3]), nullptr, nullptr, nullptr);
  std::printf("compress: %d\n", code);
  if (code != 0) return 1;

  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) return 1;
  int bits = 16, channels = 2;
  const QByteArray pcm = wavData(in.readAll(), &bits, &channels);
  // Any depth other than 8 or 16 is read as 24-bit; 8-bit WAV samples are unsigned, hence u8.
  const QString format = bits == 8    ? QStringLiteral("u8")
                         : bits == 16 ? QStringLiteral("s16le")
                                      : QStringLiteral("s24le");
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-err_detect"),
                QStringLiteral("crccheck"), QStringLiteral("-i"), QString::fromLocal8Bit(argv[2]),
                QStringLiteral("-f"), format, QStringLiteral("-")});
  // There is no timeout, and the decoded stream is read only after FFmpeg has ended.
  ffmpeg.waitForFinished(-1);
  const QByteArray decoded = ffmpeg.readAllStandardOutput();
  const QByteArray errors = ffmpeg.readAllStandardError();
  if (!errors.isEmpty()) std::printf("ffmpeg: %s", errors.constData());
  const int sampleBytes = bits / 8;
  const qsizetype common = std::min(decoded.size(), pcm.size());
  // Bytes are compared over the shared prefix first, so a short decode that matches as far as it
  // goes is then reported by the length check.
  for (qsizetype i = 0; i < common; ++i) {
    if (decoded[i] != pcm[i]) {
      // For 16-bit stereo, byte 10 is sample 5, which is block 2, channel 1.
      const qsizetype sample = i / sampleBytes;
      std::printf("first difference: block %lld, channel %lld (of %lld blocks)\n",
                  static_cast<long long>(sample / channels),
                  static_cast<long long>(sample % channels),
                  static_cast<long long>(pcm.size() / sampleBytes / channels));
      return 1;
    }
  }
  if (decoded.size() != pcm.size()) {
    std::printf("length differs: decoded %lld bytes, WAV data %lld bytes\n",
                static_cast<long long>(decoded.size()), static_cast<long long>(pcm.size()));
    return 1;
  }
  std::printf("bit-exact: %lld blocks\n",
              static_cast<long long>(pcm.size() / sampleBytes / channels));
  return 0;
}
