#include "tests/support/fixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace testing_support {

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
  if (!process.waitForStarted(120000)) return result;
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

namespace {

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
                       .arg(spec.seconds),
                   QStringLiteral("-ac"),
                   QString::number(spec.channels)};
  if (path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
    args << QStringLiteral("-c:a") << pcmCodec(spec.bits);
  args << extraArgs << path;
  return run(QStringLiteral("ffmpeg"), args).exitCode == 0;
}

QByteArray decodeWithFfmpeg(const QString &path, const QString &rawFormat) {
  const ProcessOutput out =
      run(QStringLiteral("ffmpeg"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
           QStringLiteral("-f"), rawFormat, QStringLiteral("-")});
  return out.exitCode == 0 ? out.out : QByteArray();
}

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
  info.rate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
  info.channels = stream.value(QStringLiteral("channels")).toInt();
  info.sampleFormat = stream.value(QStringLiteral("sample_fmt")).toString();
  info.bitsPerRawSample = stream.value(QStringLiteral("bits_per_raw_sample")).toString().toInt();
  return info;
}

QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace testing_support
