#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testing_support {

struct ProcessOutput {
  int exitCode = -1;  // -1: not started or crashed
  QByteArray out;
  QByteArray err;
};

// Runs a program with an argument vector (no shell), optional standard input.
ProcessOutput run(const QString &program, const QStringList &args, const QByteArray &input = {},
                  int timeoutMs = 120000);
// The same in `folder` (relative paths are taken from there).
ProcessOutput runIn(const QString &folder, const QString &program, const QStringList &args,
                    const QByteArray &input = {}, int timeoutMs = 120000);

struct ToneSpec {
  int rate = 44100;
  int channels = 2;
  int bits = 16;  // for PCM WAV output: 8, 16, 24 or 32
  double seconds = 2.0;
  double frequency = 440.0;
};

// ffmpeg's switches that make `channels` of one mono input: -ac, or beyond
// the 8 it lays out, copies merged into one stream.
QStringList channelArguments(int channels);

// Writes a sine tone with ffmpeg. The output format follows the extension,
// with extraArgs (codec options) placed before the output path. For ".wav"
// the sample format follows spec.bits. Returns false when ffmpeg failed.
bool makeTone(const QString &path, const ToneSpec &spec = {}, const QStringList &extraArgs = {});

// Decodes a file with ffmpeg to raw interleaved PCM (ffmpeg -f s16le by
// default), keeping the source's rate and channels.
QByteArray decodeWithFfmpeg(const QString &path,
                            const QString &rawFormat = QStringLiteral("s16le"));

// Every file decoded by one ffmpeg run (many starts cost more than the
// decoding) into 16-bit stereo at `rate`, in the files' order; an empty
// array for a file it cannot read.
QList<QByteArray> decodeAll(const QStringList &files, int rate = 44100);
// The sample rate FFmpeg decodes each file at, in one run; 0 for a file it
// cannot read.
QList<int> decodedRates(const QStringList &files);

// Duration in seconds as ffprobe reports it (format duration); -1 on failure.
double probeDuration(const QString &path);

// The stream properties ffprobe reports for the first audio stream.
struct StreamInfo {
  QString codec;
  int rate = 0;
  int channels = 0;
  QString sampleFormat;
  int bitsPerRawSample = 0;
  double seconds = -1;  // the stream's duration
};
StreamInfo probeStream(const QString &path);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

}  // namespace testing_support
