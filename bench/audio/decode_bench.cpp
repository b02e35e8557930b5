// Decoding speed of Bass.Dll against the decoders run directly, both as
// whole processes, on ten-minute files of music-like material made here:
// a 16-bit FLAC (its MD5 checked) against `ffmpeg -threads 1 -err_detect
// crccheck`, an MP3 against `ffmpeg -threads 1`, a 24-bit FLAC at its depth
// against the same ffmpeg and against `flac -d`, a 32-bit FLAC (which the
// flac program decodes for the layer) against `flac -d`; and a 24-bit FLAC
// of one second, which shows what loading costs each side. Prints the
// median ratio (layer / reference) of eleven alternating pairs against each
// row's goal. Not a test. Both sides write the samples into a file of their
// own; a run counts only when its samples are the reference's (the MP3's
// the same apart from where its padding is placed).
//   bench_audio_decode [folder for the files]
//   bench_audio_decode --decode FILE OUT [source]   (the measured side:
//     decode into OUT, at the source's depth with "source")

#include "platform/audio/bass.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "apetestsignals.h"
#include "bench/support/checks.h"
#include "bench/support/pairs.h"
#include "tests/support/fixtures.h"

namespace {

constexpr int kPairs = 11;
constexpr int kSeconds = 600;

int decodeOnly(const char *path, const char *outPath, bool sourceDepth) {
  std::vector<char> buffer(262144);
  const HSTREAM stream = BASS_StreamCreateFile(
      FALSE, path, 0, 0,
      BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE | (sourceDepth ? VARELUNE_STREAM_SOURCE_DEPTH : 0));
  if (!stream) return 2;
  QFile out(QString::fromLocal8Bit(outPath));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 2;
  while (BASS_ChannelIsActive(stream)) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size()));
    if (got == BASS_DWORD_ERROR) return 2;
    if (out.write(buffer.data(), got) != qint64(got)) return 2;
  }
  return out.flush() ? 0 : 2;
}

// Whether the shorter of two runs of samples is the longer with at most
// `slack` bytes cut, in whole frames, from its ends.
bool sameButPadding(const QByteArray &a, const QByteArray &b, qint64 slack) {
  const QByteArray &longer = a.size() >= b.size() ? a : b;
  const QByteArray &shorter = a.size() >= b.size() ? b : a;
  const qint64 cut = longer.size() - shorter.size();
  if (cut > slack || cut % 4) return false;
  for (qint64 offset = 0; offset <= cut; offset += 4)
    if (std::memcmp(longer.constData() + offset, shorter.constData(), size_t(shorter.size())) == 0)
      return true;
  return false;
}

// The measured side's samples against FFmpeg's.
QString decodedAll(const QString &outPath, const QByteArray &expected, qint64 slack) {
  const QByteArray samples = testing_support::readFile(outPath);
  if (samples == expected) return {};
  if (slack > 0 && sameButPadding(samples, expected, slack)) return {};
  return QStringLiteral("%1 bytes of samples decoded, not FFmpeg's %2 bytes of samples")
      .arg(samples.size())
      .arg(expected.size());
}

QString s(const char *text) {
  return QString::fromUtf8(text);
}

bool encode(const QString &wav, const QString &out, const QStringList &codec) {
  QStringList args{s("-v"), s("error"), s("-y"), s("-i"), wav};
  return QProcess::execute(s("ffmpeg"), args << codec << out) == 0;
}

// The music at a greater depth, its low bits a quiet noise of their own
// (a copy that only shifts the 16 bits would let FLAC skip them).
bool deepen(const QString &folder, const QString &wav, int bits, const QString &out) {
  const QString noise = folder + QStringLiteral("/noise%1.wav").arg(bits);
  const QString gain = bits == 24 ? s("-95") : s("-140");
  const QString depth = QString::number(bits);
  const bool made =
      QProcess::execute(s("sox"), {s("-n"), s("-r"), s("44100"), s("-b"), depth, s("-c"), s("2"),
                                   noise, s("synth"), QString::number(kSeconds), s("whitenoise"),
                                   s("gain"), gain}) == 0 &&
      QProcess::execute(s("sox"), {s("-m"), wav, noise, s("-b"), depth, out}) == 0;
  QFile::remove(noise);
  return made;
}

// The sample bytes of a WAV file: its data chunk.
QByteArray wavData(const QString &path) {
  const QByteArray bytes = testing_support::readFile(path);
  qsizetype at = 12;
  while (at + 8 <= bytes.size()) {
    const quint32 size = quint32(quint8(bytes[at + 4])) | quint32(quint8(bytes[at + 5])) << 8 |
                         quint32(quint8(bytes[at + 6])) << 16 |
                         quint32(quint8(bytes[at + 7])) << 24;
    if (bytes.mid(at, 4) == "data") return bytes.mid(at + 8, qsizetype(size));
    at += 8 + qsizetype(size) + (size & 1);
  }
  return {};
}

// One comparison: the layer decoding `file` (at its depth with `source`)
// against `program` with `arguments` writing `referenceOut`.
struct Row {
  const char *label;
  QString file;
  bool sourceDepth;
  QString program;
  QStringList arguments;
  QString referenceOut;
  QByteArray expected;  // the samples both must give
  qint64 slack;         // bytes the MP3's padding may move
  double limit;
};

// 1: over the row's goal, 2: a run failed.
int measure(const Row &row, const QString &self, const QString &decoded) {
  // Each side writes a new file: overwriting one costs the file system
  // more than making one, and that must not fall on one side only.
  const auto reference = [&] {
    QFile::remove(row.referenceOut);
    return bench::timeProcess(row.program, row.arguments);
  };
  QStringList ours{s("--decode"), row.file, decoded};
  if (row.sourceDepth) ours << s("source");
  const bench::PairedRatio result = bench::comparePairs(
      kPairs,
      [&] {
        return bench::checkedRun(
            row.label,
            [&] {
              QFile::remove(decoded);
              return bench::timeProcess(self, ours);
            },
            [&] { return decodedAll(decoded, row.expected, row.slack); });
      },
      [&] {
        return bench::checkedRun(row.label, reference, [&] {
          const QByteArray made = row.referenceOut.endsWith(s(".wav"))
                                      ? wavData(row.referenceOut)
                                      : testing_support::readFile(row.referenceOut);
          return made == row.expected ? QString() : s("the reference made other samples");
        });
      });
  if (!bench::reportPairs(row.label, result, row.limit)) return result.ok ? 1 : 2;
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--decode")
    return decodeOnly(argv[2], argv[3], argc == 5 && QByteArray(argv[4]) == "source");
  QCoreApplication app(argc, argv);
  QTemporaryDir scratch;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  QString wav;
  const QString wav24 = folder + s("/music24.wav");
  const QString wav32 = folder + s("/music32.wav");
  if (!ape_test::makeMusic(folder, kSeconds, &wav) || !deepen(folder, wav, 24, wav24) ||
      !deepen(folder, wav, 32, wav32)) {
    std::fprintf(stderr, "cannot make the material (sox)\n");
    return 2;
  }
  const QString flac16 = folder + s("/bench.flac");
  const QString mp3 = folder + s("/bench.mp3");
  const QString flac24 = folder + s("/bench24.flac");
  const QString flac32 = folder + s("/bench32.flac");
  if (!encode(wav, flac16, {s("-c:a"), s("flac")}) ||
      !encode(wav, mp3, {s("-c:a"), s("libmp3lame"), s("-b:a"), s("192k")}) ||
      QProcess::execute(s("flac"), {s("-s"), s("-f"), s("-o"), flac24, wav24}) != 0 ||
      QProcess::execute(s("flac"), {s("-s"), s("-f"), s("-o"), flac32, wav32}) != 0)
    return 2;
  const QString rawOut = folder + s("/reference.raw");
  const QString wavOut = folder + s("/reference.wav");
  const auto ffmpeg = [&](const QString &file, const char *format, bool crcCheck) {
    QStringList arguments{s("-threads"), s("1"), s("-v"), s("error"), s("-y")};
    if (crcCheck) arguments << s("-err_detect") << s("crccheck");
    return arguments << s("-i") << file << s("-f") << s(format) << rawOut;
  };
  const auto flacDecode = [&](const QString &file) {
    return QStringList{s("-s"), s("-d"), s("-f"), s("-o"), wavOut, file};
  };
  // FFmpeg's samples, as it decodes each file once, are what both must give.
  const auto ffmpegSamples = [&](const QString &file, const char *format) {
    if (QProcess::execute(s("ffmpeg"), ffmpeg(file, format, false)) != 0) return QByteArray();
    return testing_support::readFile(rawOut);
  };
  const QByteArray samples16 = ffmpegSamples(flac16, "s16le");
  const QByteArray samplesMp3 = ffmpegSamples(mp3, "s16le");
  const QByteArray samples24 = ffmpegSamples(flac24, "s24le");
  const QByteArray samples32 = wavData(wav32);
  const QString wavShort24 = folder + s("/short24.wav");
  const QString short24 = folder + s("/short24.flac");
  if (QProcess::execute(s("sox"), {wav24, wavShort24, s("trim"), s("0"), s("1")}) != 0 ||
      QProcess::execute(s("flac"), {s("-s"), s("-f"), s("-o"), short24, wavShort24}) != 0)
    return 2;
  const QByteArray shortSamples24 = wavData(wavShort24);
  if (samples16 != wavData(wav) || samplesMp3.isEmpty() || samples24 != wavData(wav24) ||
      samples32.isEmpty())
    return 2;

  const Row rows[] = {
      {"FLAC 16-bit", flac16, false, s("ffmpeg"), ffmpeg(flac16, "s16le", true), rawOut, samples16,
       0, 1.0},
      {"MP3", mp3, false, s("ffmpeg"), ffmpeg(mp3, "s16le", false), rawOut, samplesMp3,
       4 * 2 * 1152, 1.10},
      {"FLAC 24-bit against ffmpeg", flac24, true, s("ffmpeg"), ffmpeg(flac24, "s24le", true),
       rawOut, samples24, 0, 1.10},
      // With FFmpeg's libraries to load, which the flac program does without.
      {"FLAC 24-bit against flac -d", flac24, true, s("flac"), flacDecode(flac24), wavOut,
       samples24, 0, 1.15},
      // What loading costs each side: a file of one second.
      {"FLAC 24-bit of one second against flac -d", short24, true, s("flac"), flacDecode(short24),
       wavOut, shortSamples24, 0, 0},
      // Two processes: the flac program's output through a pipe.
      {"FLAC 32-bit against flac -d", flac32, true, s("flac"), flacDecode(flac32), wavOut,
       samples32, 0, 1.10},
  };
  const QString decoded = folder + s("/decoded.raw");
  const QString self = QCoreApplication::applicationFilePath();
  int worst = 0;
  for (const Row &row : rows) worst = std::max(worst, measure(row, self, decoded));
  return worst;
}
