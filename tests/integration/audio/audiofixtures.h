#pragma once

#include "platform/audio/bass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace audio_testing {

// A stream read to its end in blocks, as the encoder pump and the WAV
// decoder read it.
struct ReadOutcome {
  QByteArray bytes;
  int calls = 0;
  // Every call delivered data, and the stream was inactive right after the
  // call that delivered the last bytes (no extra empty call was needed).
  bool endNoticedWithLastBlock = true;
  // Every block but the last was full.
  bool blocksFull = true;
};
ReadOutcome readToEnd(HSTREAM stream, DWORD blockSize);

// A decode stream read to its end, or to its first read that fails.
struct Outcome {
  QByteArray bytes;
  DWORD error = BASS_OK;  // of the read that failed, if one did
};
Outcome readAll(HSTREAM stream);

// A tone file in a folder of the test: path of the made file, empty on failure.
QString makeFixture(const QString &folder, const QString &name, int rate, int channels, int bits,
                    double seconds, const QStringList &ffmpegArgs = {});
// An MPC file made from a WAV tone with mpcenc.
QString makeMpcFixture(const QString &folder, const QString &name, int rate, int channels,
                       double seconds);

// Seconds of audio a file decodes to with ffmpeg (exact, unlike the
// container's duration for some formats); -1 on failure.
double decodedSeconds(const QString &path);

// The program's own stdin recorder (tests/bin/stdinrecorder).
QString recorderPath();

// Little-endian 32-bit value of a byte array at an offset.
quint32 le32(const QByteArray &bytes, int offset);
quint16 le16(const QByteArray &bytes, int offset);

}  // namespace audio_testing
