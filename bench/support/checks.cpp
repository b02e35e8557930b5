/*
 * Decodes a file with an ffmpeg child process into a count and MD5 of 16-bit PCM bytes, and checks
 * those against what a benchmark expects. decode is the one decoding path: decodeSamples keeps the
 * file's own rate and channels, while decodesWhole forces stereo at 44.1 kHz so that secondsOf,
 * which assumes that layout, can turn the byte count into play time. checkedRun puts one of these
 * checks after a timed run, so a time is kept only when the run's output passed.
 */
#include "bench/support/checks.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// Two channels of 2-byte samples give 176400 bytes a second, so 1764000 bytes read as 10 s.
constexpr double kStereoBytesPerSecond = 44100.0 * 4;

// Streams FFmpeg's decoding through the digest: a ten-minute track is
// never held whole.
Samples decode(const QString &path, const QStringList &outputSwitches) {
  QProcess ffmpeg;
  ffmpeg.setReadChannel(QProcess::StandardOutput);
  // Only the first audio stream is mapped, and the caller's switches come before the raw s16le
  // output to standard output.
  ffmpeg.start(
      QStringLiteral("ffmpeg"),
      QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0")}
          << outputSwitches
          << QStringList{QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
  Samples samples;
  // With -1 the wait has no time limit.
  if (!ffmpeg.waitForStarted(-1)) {
    samples.error = QStringLiteral("ffmpeg did not start");
    return samples;
  }
  QCryptographicHash digest(QCryptographicHash::Md5);
  // Each chunk is counted and hashed as it arrives and then dropped, so memory stays at one chunk.
  auto take = [&] {
    const QByteArray chunk = ffmpeg.readAllStandardOutput();
    samples.bytes += chunk.size();
    digest.addData(chunk);
  };
  while (ffmpeg.waitForReadyRead(-1)) take();
  ffmpeg.waitForFinished(-1);
  // This last take collects output that arrived between the final ready-read and the exit.
  take();
  samples.digest = digest.result();
  const QString complaint = QString::fromLocal8Bit(ffmpeg.readAllStandardError()).trimmed();
  // With -v error, any text on standard error means a complaint, so it fails the decode even after
  // exit code 0.
  if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
    samples.error = QStringLiteral("ffmpeg failed on it: ") + complaint;
  else if (!complaint.isEmpty())
    samples.error = QStringLiteral("ffmpeg complained: ") + complaint;
  return samples;
}

}  // namespace

Samples decodeSamples(const QString &path) {
  return decode(path, {});
}

// MD5 over PCM already in memory, so its digest can be compared with what decodeSamples gives for
// a file holding the same samples.
Samples samplesOf(const QByteArray &pcm) {
  return {pcm.size(), QCryptographicHash::hash(pcm, QCryptographicHash::Md5), {}};
}

double secondsOf(const Samples &samples) {
  return double(samples.bytes) / kStereoBytesPerSecond;
}

QString sameSamples(const QString &path, const Samples &expected) {
  const Samples found = decodeSamples(path);
  if (!found.error.isEmpty()) return found.error;
  if (found.bytes != expected.bytes)
    return QStringLiteral("%1 bytes of samples, not %2").arg(found.bytes).arg(expected.bytes);
  if (found.digest != expected.digest) return QStringLiteral("other samples than expected");
  return {};
}

QString decodesWhole(const QString &path, double seconds, double slack) {
  const Samples found = decode(path, {QStringLiteral("-ac"), QStringLiteral("2"),
                                      QStringLiteral("-ar"), QStringLiteral("44100")});
  if (!found.error.isEmpty()) return found.error;
  const double decoded = secondsOf(found);
  // For example, with 60 s expected and kMp3Slack of 0.1, a decode of 60.08 s passes and one of
  // 60.15 s fails.
  if (std::abs(decoded - seconds) > slack)
    return QStringLiteral("%1 s of samples, not %2 s")
        .arg(decoded, 0, 'f', 3)
        .arg(seconds, 0, 'f', 3);
  return {};
}

double checkedRun(const char *label, const std::function<double()> &run,
                  const std::function<QString()> &check) {
  const double seconds = run();
  // A failed run keeps its negative value and skips the check.
  if (seconds < 0) return seconds;
  const QString why = check();
  if (why.isEmpty()) return seconds;
  std::printf("%s: what the run made does not count: %s\n", label, qPrintable(why));
  std::fflush(stdout);
  return -1;
}

}  // namespace bench
