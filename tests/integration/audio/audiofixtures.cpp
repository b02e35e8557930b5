/*
 * Helpers for the audio integration tests. They read BASS streams to their end while recording how
 * the data arrived, build tone and MPC fixture files in a test's folder, measure the audio length
 * that ffmpeg decodes from a file, and read little-endian fields out of raw bytes.
 */
#include "tests/integration/audio/audiofixtures.h"

#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

#include <QFile>

namespace audio_testing {

// Reads until the stream reports stopped. Example with 10000-byte blocks and a 25000-byte stream:
// the calls return 10000, 10000 and 5000, then the stream is inactive, so there are 3 calls and
// both flags stay true. A fourth call returning 0 would clear endNoticedWithLastBlock.
ReadOutcome readToEnd(HSTREAM stream, DWORD blockSize) {
  ReadOutcome outcome;
  // Allocated once and reused for every call; only the first `got` bytes of each read are
  // appended.
  QByteArray block(static_cast<qsizetype>(blockSize), Qt::Uninitialized);
  bool sawShortBlock = false;
  while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
    const DWORD got = BASS_ChannelGetData(stream, block.data(), blockSize);
    ++outcome.calls;
    // The only empty result that is forgiven is a 0 before any bytes have arrived. An error also
    // ends the loop, while a 0 retries.
    if (got == BASS_DWORD_ERROR || got == 0) {
      // An empty stream may give 0 once; otherwise the end came too late.
      if (!(got == 0 && outcome.bytes.isEmpty())) outcome.endNoticedWithLastBlock = false;
      if (got == BASS_DWORD_ERROR) break;
      continue;
    }
    // A block that follows a short one means a short block was not the last, which breaks
    // blocksFull.
    if (sawShortBlock) outcome.blocksFull = false;
    if (got < blockSize) sawShortBlock = true;
    outcome.bytes.append(block.constData(), static_cast<qsizetype>(got));
    // Caps the loop at a million calls, so a stream that never stops still returns.
    if (outcome.calls > 1000000) break;  // no endless stream
  }
  return outcome;
}

// Unlike readToEnd, the loop keeps going while the stream is in any nonzero activity state. A
// 0-byte read appends nothing and loops again. The first error code is kept and stops the read.
Outcome readAll(HSTREAM stream) {
  Outcome outcome;
  QByteArray block(65536, Qt::Uninitialized);
  while (BASS_ChannelIsActive(stream) != 0) {
    const DWORD got = BASS_ChannelGetData(stream, block.data(), DWORD(block.size()));
    if (got == BASS_DWORD_ERROR) {
      outcome.error = BASS_ErrorGetCode();
      break;
    }
    outcome.bytes.append(block.constData(), qsizetype(got));
  }
  return outcome;
}

QString makeFixture(const QString &folder, const QString &name, int rate, int channels, int bits,
                    double seconds, const QStringList &ffmpegArgs) {
  const QString path = folder + QLatin1Char('/') + name;
  testing_support::ToneSpec tone;
  tone.rate = rate;
  tone.channels = channels;
  tone.bits = bits;
  tone.seconds = seconds;
  return testing_support::makeTone(path, tone, ffmpegArgs) ? path : QString();
}

QString makeMpcFixture(const QString &folder, const QString &name, int rate, int channels,
                       double seconds) {
  // The 16-bit WAV source has a ".source.wav" suffix and stays in the folder beside the MPC file.
  const QString wav =
      makeFixture(folder, name + QStringLiteral(".source.wav"), rate, channels, 16, seconds);
  if (wav.isEmpty()) return {};
  const QString path = folder + QLatin1Char('/') + name;
  const auto out =
      testing_support::run(QStringLiteral("/usr/bin/mpcenc"),
                           {QStringLiteral("--silent"), QStringLiteral("--overwrite"), wav, path});
  // The result needs both a zero exit from mpcenc and the file being present afterwards.
  return out.exitCode == 0 && QFile::exists(path) ? path : QString();
}

double decodedSeconds(const QString &path) {
  const testing_support::StreamInfo info = testing_support::probeStream(path);
  const QByteArray pcm = testing_support::decodeWithFfmpeg(path);
  if (info.rate <= 0 || info.channels <= 0 || pcm.isEmpty()) return -1;
  // The divisor counts 2 bytes per sample per channel, so this is exact only for 16-bit decoded
  // PCM. Example: 176400 bytes at 2 channels and 44100 Hz gives 1.0 s.
  return double(pcm.size()) / (2.0 * info.channels * info.rate);
}

QString recorderPath() {
  return testing_support::testBinary(QStringLiteral("stdinrecorder"));
}

// Returns 0 when fewer than 4 bytes remain, which looks the same as a stored zero. Example: bytes
// 01 02 03 04 give 0x04030201.
quint32 le32(const QByteArray &bytes, int offset) {
  if (offset + 4 > bytes.size()) return 0;
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + offset);
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Same bounds rule with 2 bytes. Example: bytes 34 12 give 0x1234.
quint16 le16(const QByteArray &bytes, int offset) {
  if (offset + 2 > bytes.size()) return 0;
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + offset);
  return static_cast<quint16>(p[0] | p[1] << 8);
}

}  // namespace audio_testing
