#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a benchmark's run made is checked before its time counts: a run that
// stopped early or made something else would otherwise look fast.
namespace bench {

// 16-bit samples as FFmpeg decodes a file (its own rate and channels): how
// many bytes and their MD5. `error` says why the file did not decode without
// a complaint; empty when it did.
struct Samples {
  qint64 bytes = 0;
  QByteArray digest;
  QString error;
};
Samples decodeSamples(const QString &path);
// The same measure of raw 16-bit samples in hand.
Samples samplesOf(const QByteArray &pcm);
// How long the samples play as 16-bit stereo at 44.1 kHz.
double secondsOf(const Samples &samples);

// Where an MP3 encoder's padding may leave the decoded end.
constexpr double kMp3Slack = 0.1;

// Each gives an empty text when the file passes, else why it does not.
// `path` decodes to exactly the samples `expected` measured.
QString sameSamples(const QString &path, const Samples &expected);
// `path` decodes without a complaint, as 16-bit stereo at 44.1 kHz, to
// `seconds` give or take `slack` (a lossy encoder's padding).
QString decodesWhole(const QString &path, double seconds, double slack);

// A timed run that counts only when what it made passes `check`: the run's
// seconds, or -1 when the run failed or, after printing `label` and why, the
// check did. The check is not timed.
double checkedRun(const char *label, const std::function<double()> &run,
                  const std::function<QString()> &check);

}  // namespace bench
