/*
 * Test audio and checks for the plugin tests. makePcm draws each frame and channel from sampleAt
 * and packs it as 8-bit unsigned or 16-bit little-endian samples, and makeWav wraps those bytes in
 * a 44-byte PCM header. le32 and wavData read such files back, and decodePcm hands a path to the
 * FFmpeg helper. plugin resolves a program in the plugins folder, childrenOf lists a process's
 * children from /proc, and leftovers lists what a run left in a folder.
 */
#include "tests/integration/plugins/pluginsupport.h"

#include <QDir>
#include <QtEndian>

#include <cmath>

#include "tests/support/paths.h"

namespace plugins_testing {

namespace {

// One sample value in -1..1 for frame i of channel c.
double sampleAt(Signal signal, int i, int c, quint32 &noise) {
  // Tone is 440 Hz on channel 0 and 550 Hz on channel 1 at amplitude 0.8. Square flips every 50
  // frames. Noise advances a linear congruential state shared across channels and frames and maps
  // its top 24 bits onto -1 up to just under 1.
  switch (signal) {
    case Signal::Tone:
      return 0.8 * std::sin(2 * M_PI * (440.0 + 110 * c) * i / 44100.0);
    case Signal::Square:
      return ((i / 50) % 2) ? 1.0 : -1.0;
    case Signal::Noise:
      noise = noise * 1664525u + 1013904223u;
      return (static_cast<double>(noise >> 8) / (1 << 23)) - 1.0;
    case Signal::Silence:
      return 0.0;
  }
  return 0.0;
}

}  // namespace

QByteArray makePcm(const PcmSpec &spec) {
  QByteArray pcm;
  pcm.reserve(spec.frames * spec.channels * spec.bits / 8);
  // A fixed seed makes every Noise buffer the same from call to call.
  quint32 noise = 12345;
  for (int i = 0; i < spec.frames; ++i) {
    for (int c = 0; c < spec.channels; ++c) {
      const double v = sampleAt(spec.signal, i, c, noise);
      if (spec.bits == 8) {
        // Unsigned 8-bit around 128: v=1 gives 255.5, rounded to 256 and clamped to 255; v=-1
        // gives 0.5, rounded away from zero to 1.
        pcm.append(static_cast<char>(std::clamp(std::lround(128 + v * 127.5), 0L, 255L)));
      } else {
        // v=1 gives 32767.5, rounded to 32768 and clamped to 32767; the low byte is stored first.
        const auto s = static_cast<qint16>(std::clamp(std::lround(v * 32767.5), -32768L, 32767L));
        pcm.append(static_cast<char>(s & 0xFF));
        pcm.append(static_cast<char>((s >> 8) & 0xFF));
      }
    }
  }
  return pcm;
}

QByteArray makeWav(const PcmSpec &spec, const QByteArray &pcm, bool unknownSizes) {
  QByteArray wav(44, '\0');
  auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, wav.data() + at); };
  auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, wav.data() + at); };
  const quint32 align = spec.channels * spec.bits / 8;
  wav.replace(0, 4, "RIFF");
  // The RIFF size counts the 36 header bytes after this field, the data and its pad byte: 529200
  // data bytes give 529236.
  put32(4, unknownSizes ? 0xFFFFFFFFu : 36u + pcm.size() + (pcm.size() & 1));
  wav.replace(8, 8, "WAVEfmt ");
  put32(16, 16);
  put16(20, 1);
  put16(22, spec.channels);
  put32(24, spec.rate);
  // Byte rate is rate times frame size: 44100 × 4 = 176400 for stereo 16-bit.
  put32(28, spec.rate * align);
  put16(32, align);
  put16(34, spec.bits);
  wav.replace(36, 4, "data");
  put32(40, unknownSizes ? 0xFFFFFFFFu : pcm.size());
  // An odd data chunk is followed by its pad byte.
  return wav + pcm + (pcm.size() & 1 ? QByteArray(1, '\0') : QByteArray());
}

quint32 le32(const QByteArray &bytes, int offset) {
  // Yields 0 when fewer than 4 bytes remain at offset, instead of reading past the end.
  return bytes.size() < offset + 4 ? 0 : qFromLittleEndian<quint32>(bytes.constData() + offset);
}

QByteArray wavData(const QByteArray &wav) {
  // Takes the first "data" anywhere in the bytes and the size stored after it; mid stops at the
  // array's end if the size runs past it.
  const int at = wav.indexOf("data");
  return at < 0 ? QByteArray() : wav.mid(at + 8, le32(wav, at + 4));
}

QByteArray decodePcm(const QString &path, int bits) {
  return testing_support::decodeWithFfmpeg(
      path, bits == 8 ? QStringLiteral("u8") : QStringLiteral("s16le"));
}

QString plugin(const QString &name) {
  return testing_support::pluginsDir() + u'/' + name;
}

QList<qint64> childrenOf(qint64 pid) {
  QList<qint64> children;
  // Only numeric entries of /proc are processes; the rest are skipped.
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 candidate = entry.toLongLong(&number);
    if (!number) continue;
    const QByteArray stat =
        testing_support::readFile(QStringLiteral("/proc/%1/stat").arg(candidate));
    // "pid (name) state ppid ...": the name may hold spaces, so read after ')'.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // After ") " come the state and then the parent pid, so fields[1] is the parent.
    if (fields.size() > 1 && fields[1].toLongLong() == pid) children << candidate;
  }
  return children;
}

QStringList leftovers(const QString &folder, const QStringList &keep) {
  // Hidden entries are listed too, so a dot file left by a run counts.
  QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString &name : keep) names.removeAll(name);
  return names;
}

}  // namespace plugins_testing
