/*
 * Runs helper processes for tests and decodes or probes audio through the ffmpeg and ffprobe
 * command lines. runIn is the one process runner: it feeds the input on standard input, closes it,
 * and returns the captured output and exit code. makeTone, decodeWithFfmpeg, decodeAll,
 * decodedRates, probeDuration and probeStream all build ffmpeg or ffprobe argument lists on top of
 * it. readFile and writeFile report any file error as an empty result or false.
 */
#include "tests/support/fixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

namespace testing_support {

// An empty folder leaves the child in the current working directory.
ProcessOutput run(const QString &program, const QStringList &args, const QByteArray &input,
                  int timeoutMs) {
  return runIn(QString(), program, args, input, timeoutMs);
}

ProcessOutput runIn(const QString &folder, const QString &program, const QStringList &args,
                    const QByteArray &input, int timeoutMs) {
  ProcessOutput result;
  QProcess process;
  process.setWorkingDirectory(folder);
  process.start(program, args);
  // A program that does not start within two minutes gives a default ProcessOutput.
  if (!process.waitForStarted(120000)) return result;
  if (!input.isEmpty()) process.write(input);
  // Closing standard input gives the child end-of-file, so programs that read to the end can
  // finish.
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    // On timeout the child is killed and waited for, and the default result is returned without
    // its output.
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  // A crash reports -1 rather than whatever exit code QProcess holds.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

namespace {

// Any depth other than 8, 24 or 32 is encoded as signed 16-bit.
QString pcmCodec(int bits) {
  switch (bits) {
    case 8:
      return QStringLiteral("pcm_u8");
    case 24:
      return QStringLiteral("pcm_s24le");
    case 32:
      return QStringLiteral("pcm_s32le");
    default:
      return QStringLiteral("pcm_s16le");
  }
}

}  // namespace

// Up to 8 channels, ffmpeg's -ac is enough. Above that the stream is split and merged; for
// example, 10 gives "asplit=10[c0]...[c9];[c0]...[c9]amerge=inputs=10", one stream with 10
// channels.
QStringList channelArguments(int channels) {
  if (channels <= 8) return {QStringLiteral("-ac"), QString::number(channels)};
  QString copies;
  for (int i = 0; i < channels; ++i) copies += QStringLiteral("[c%1]").arg(i);
  return {QStringLiteral("-filter_complex"), QStringLiteral("asplit=%1").arg(channels) + copies +
                                                 QLatin1Char(';') + copies +
                                                 QStringLiteral("amerge=inputs=%1").arg(channels)};
}

// The codec is forced only for .wav paths; other formats get ffmpeg's default for their extension.
// extraArgs go before the path, so they apply to the output.
bool makeTone(const QString &path, const ToneSpec &spec, const QStringList &extraArgs) {
  QStringList args{QStringLiteral("-v"),
                   QStringLiteral("error"),
                   QStringLiteral("-y"),
                   QStringLiteral("-f"),
                   QStringLiteral("lavfi"),
                   QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                       .arg(spec.frequency)
                       .arg(spec.rate)
                       .arg(spec.seconds)};
  args << channelArguments(spec.channels);
  if (path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
    args << QStringLiteral("-c:a") << pcmCodec(spec.bits);
  args << extraArgs << path;
  return run(QStringLiteral("ffmpeg"), args).exitCode == 0;
}

// A failed decode gives an empty array, never partial output.
QByteArray decodeWithFfmpeg(const QString &path, const QString &rawFormat) {
  const ProcessOutput out =
      run(QStringLiteral("ffmpeg"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
           QStringLiteral("-f"), rawFormat, QStringLiteral("-")});
  return out.exitCode == 0 ? out.out : QByteArray();
}

namespace {

// One ffmpeg run over `files`, each decoded with the `output` switches into
// its path + `suffix`; false when it failed (then none of its outputs is to
// be trusted).
bool decodeInOneRun(const QStringList &files, const QStringList &output, const QString &suffix) {
  // -y lets a rerun overwrite leftover outputs.
  QStringList arguments = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  for (const QString &file : files) arguments << QStringLiteral("-i") << file;
  // Maps the audio of input i to its own output file, so one run writes each file's decode.
  for (int i = 0; i < files.size(); ++i)
    arguments << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i) << output
              << files[i] + suffix;
  // A ten-minute limit, since one run may decode many files.
  return run(QStringLiteral("ffmpeg"), arguments, {}, 600000).exitCode == 0;
}

// The bytes of each file decoded so, in one run; where one file fails that
// run, each is decoded alone, so that only that one comes back empty.
QList<QByteArray> decodeEach(const QStringList &files, const QStringList &output,
                             const QString &suffix) {
  // Outputs are removed before each retry, so a file that fails on its own reads back empty rather
  // than as a stale partial decode.
  if (!decodeInOneRun(files, output, suffix)) {
    for (const QString &file : files) {
      QFile::remove(file + suffix);
      decodeInOneRun({file}, output, suffix);
    }
  }
  QList<QByteArray> decoded;
  for (const QString &file : files) {
    decoded << readFile(file + suffix);
    // Decoded files are deleted once read, so nothing is left beside the inputs.
    QFile::remove(file + suffix);
  }
  return decoded;
}

}  // namespace

// Every file comes back as raw signed 16-bit stereo at `rate`, so decodes of different sources
// compare byte for byte.
QList<QByteArray> decodeAll(const QStringList &files, int rate) {
  return decodeEach(files,
                    {QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-ac"),
                     QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("s16le")},
                    QStringLiteral(".raw"));
}

QList<int> decodedRates(const QStringList &files) {
  // The first moment of each as a WAV file, whose header holds the rate.
  QList<int> rates;
  for (const QByteArray &wav : decodeEach(files,
                                          {QStringLiteral("-t"), QStringLiteral("0.05"),
                                           QStringLiteral("-f"), QStringLiteral("wav")},
                                          QStringLiteral(".rate.wav")))
    rates << (wav.size() >= 28 && wav.mid(12, 4) == "fmt "
                  ? int(qFromLittleEndian<quint32>(wav.constData() + 24))
                  : 0);
  return rates;
}

// Returns -1 when ffprobe fails or prints something that is not a number.
double probeDuration(const QString &path) {
  const ProcessOutput out =
      run(QStringLiteral("ffprobe"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
           QStringLiteral("format=duration"), QStringLiteral("-of"),
           QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
  bool ok = false;
  const double seconds = QString::fromUtf8(out.out).trimmed().toDouble(&ok);
  return out.exitCode == 0 && ok ? seconds : -1.0;
}

StreamInfo probeStream(const QString &path) {
  StreamInfo info;
  const ProcessOutput out =
      run(QStringLiteral("ffprobe"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
           QStringLiteral("a:0"), QStringLiteral("-show_streams"), QStringLiteral("-of"),
           QStringLiteral("json"), path});
  const QJsonArray streams =
      QJsonDocument::fromJson(out.out).object().value(QStringLiteral("streams")).toArray();
  if (streams.isEmpty()) return info;
  const QJsonObject stream = streams.first().toObject();
  info.codec = stream.value(QStringLiteral("codec_name")).toString();
  // ffprobe's JSON gives sample_rate and bits_per_raw_sample as strings but channels as a number,
  // hence the different conversions.
  info.rate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
  info.channels = stream.value(QStringLiteral("channels")).toInt();
  info.sampleFormat = stream.value(QStringLiteral("sample_fmt")).toString();
  info.bitsPerRawSample = stream.value(QStringLiteral("bits_per_raw_sample")).toString().toInt();
  bool known = false;
  const double seconds = stream.value(QStringLiteral("duration")).toString().toDouble(&known);
  // A missing or non-numeric duration leaves `seconds` at its default.
  if (known) info.seconds = seconds;
  return info;
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  // True only when every byte was written.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace testing_support
