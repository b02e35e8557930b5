/*
 * Builds a raw CD image, a .bin of 2352-byte frames plus a cue sheet, from a spec, and computes
 * the TOC and CDDB disc id that a reader of that cue should find. makeDiscImage walks an optional
 * leading data track, the audio tracks and an optional trailing data track in order. For each one
 * it appends the bytes to the bin, TRACK and INDEX lines to the cue, and the start to offsets;
 * tocText and cddbDiscId then work from those offsets. Disc addresses count from zero, and the
 * 150-frame lead-in is added only where offsets and sector headers are written.
 */
#include "tests/support/discimage.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdint>

namespace testing_support {

namespace {

constexpr int kFrameBytes = 2352;
// 2352 / 4 = 588 stereo sample pairs per frame.
constexpr int kSamplesPerFrame = kFrameBytes / 4;  // stereo 16-bit
constexpr int kLeadIn = 150;
// Frames added to the disc address, but not to the bin, before a second-session data track.
constexpr int kSessionGap = 11400;

// Minutes:seconds:frames at 75 frames a second. For example, 4652 gives 01:02:02: 4652/4500 = 1,
// 4652/75 = 62 and 62 % 60 = 2, and 4652 % 75 = 2.
QString msf(int frames) {
  return QStringLiteral("%1:%2:%3")
      .arg(frames / 4500, 2, 10, QLatin1Char('0'))
      .arg(frames / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(frames % 75, 2, 10, QLatin1Char('0'));
}

// Little-endian 16-bit, the byte order of CD audio in the bin.
void putSample(QByteArray &out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

// Track n gets its own tone, left and right a fifth apart, so that a track
// read from the wrong place or with swapped channels does not compare equal.
QByteArray audioTrack(int number, int frames, bool noise) {
  QByteArray out;
  out.reserve(frames * kFrameBytes);
  // The noise seed depends on the track number, so two noise tracks also differ.
  std::uint32_t seed = 0x9E3779B9u * std::uint32_t(number);
  // Semitone steps up from 220 Hz. number % 24 wraps after two octaves, so tracks 1 and 25 share a
  // tone.
  const double left = 220.0 * std::pow(2.0, (number % 24) / 12.0);
  const double right = left * 1.5;
  // Each pass writes one left and one right sample, 588 pairs per frame.
  for (int i = 0; i < frames * kSamplesPerFrame; ++i) {
    if (noise) {
      // A 32-bit linear congruential step; the high 16 bits become the signed sample.
      seed = seed * 1664525u + 1013904223u;
      putSample(out, int(std::int16_t(seed >> 16)));
      seed = seed * 1664525u + 1013904223u;
      putSample(out, int(std::int16_t(seed >> 16)));
      continue;
    }
    const double t = double(i) / 44100.0;
    // An amplitude of 12000 stays within the int16 range.
    putSample(out, int(std::lround(12000.0 * std::sin(2 * M_PI * left * t))));
    putSample(out, int(std::lround(12000.0 * std::sin(2 * M_PI * right * t))));
  }
  return out;
}

// Mode 1 raw sectors: sync pattern, header with the address, zero user data.
QByteArray dataTrack(int startLba, int frames) {
  // Starts zero-filled, which gives the zero user data and the trailing bytes of each sector.
  QByteArray out(frames * kFrameBytes, '\0');
  for (int f = 0; f < frames; ++f) {
    char *sector = out.data() + f * kFrameBytes;
    // The 12-byte sync pattern is 00, ten FF bytes, then 00.
    sector[0] = sector[11] = '\0';
    for (int i = 1; i < 11; ++i) sector[i] = char(0xFF);
    // Sector headers carry the absolute address, with the lead-in counted.
    const int address = startLba + f + kLeadIn;
    // Packs two decimal digits into a byte; for example, 42 becomes 0x42.
    auto bcd = [](int v) { return char((v / 10) << 4 | (v % 10)); };
    sector[12] = bcd(address / 4500);
    sector[13] = bcd(address / 75 % 60);
    sector[14] = bcd(address % 75);
    sector[15] = 1;
  }
  return out;
}

QString quoted(const QString &text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// The offsets, lead-out included, joined by single spaces.
QString DiscImage::tocText() const {
  QStringList parts;
  for (int offset : offsets) parts << QString::number(offset);
  return parts.join(QLatin1Char(' '));
}

QString DiscImage::discId() const {
  return cddbDiscId(offsets);
}

// Fewer than two offsets means no track besides the lead-out, which gives an empty id. n sums the
// decimal digits of each track's start in seconds, and t is the lead-out second minus the first
// track's second. For example, offsets 150, 300, 450 give seconds 2 and 4, so n = 6 and t = 6 - 2
// = 4; with 2 tracks this is 0x06000402, or "06000402".
QString cddbDiscId(const QList<int> &offsets) {
  if (offsets.size() < 2) return {};
  int n = 0;
  for (int i = 0; i + 1 < offsets.size(); ++i)
    for (int s = offsets[i] / 75; s > 0; s /= 10) n += s % 10;
  const int t = offsets.last() / 75 - offsets.first() / 75;
  const std::uint32_t id =
      std::uint32_t(n % 255) << 24 | std::uint32_t(t) << 8 | std::uint32_t(offsets.size() - 1);
  return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

DiscImageSpec plainDisc(int count, int frames) {
  DiscImageSpec spec;
  for (int i = 0; i < count; ++i) spec.tracks.append(ImageTrack{frames, {}, {}});
  return spec;
}

// A track total outside 1 to 99 returns with `error` set, `ok` still false, and no files written.
DiscImage makeDiscImage(const QString &folder, const DiscImageSpec &spec) {
  DiscImage image;
  const int total = int(spec.tracks.size()) + (spec.data == DataTrack::None ? 0 : 1);
  if (total < 1 || total > 99) {
    image.error = QStringLiteral("a disc holds 1 to 99 tracks");
    return image;
  }
  // The result is not checked; a folder that cannot be made shows up as the write error below.
  QDir().mkpath(folder);
  image.cuePath = QDir(folder).filePath(spec.name + QStringLiteral(".cue"));
  image.binPath = QDir(folder).filePath(spec.name + QStringLiteral(".bin"));

  QByteArray bin;
  QStringList cue;
  if (!spec.title.isEmpty()) cue << QStringLiteral("TITLE ") + quoted(spec.title);
  if (!spec.performer.isEmpty()) cue << QStringLiteral("PERFORMER ") + quoted(spec.performer);
  cue << QStringLiteral("FILE ") + quoted(spec.name + QStringLiteral(".bin")) +
             QStringLiteral(" BINARY");
  int number = 0;
  int discAddress = 0;  // lead-in not counted
  // The INDEX position comes from the bytes already in the bin, so it is relative to the file,
  // while offsets use discAddress. That address includes the session gap, for which no bytes are
  // written.
  auto addData = [&](bool secondSession) {
    ++number;
    if (secondSession) {
      cue << QStringLiteral("REM SESSION 02");
      discAddress += kSessionGap;
    }
    cue << QStringLiteral("  TRACK %1 MODE1/2352").arg(number, 2, 10, QLatin1Char('0'))
        << QStringLiteral("    INDEX 01 ") + msf(bin.size() / kFrameBytes);
    image.offsets << discAddress + kLeadIn;
    image.dataTracks << number;
    // An empty entry keeps `samples` indexed in step with the track numbers.
    image.samples << QByteArray();
    bin += dataTrack(discAddress, spec.dataFrames);
    discAddress += spec.dataFrames;
  };
  if (spec.data == DataTrack::First) addData(false);
  for (const ImageTrack &track : spec.tracks) {
    ++number;
    cue << QStringLiteral("  TRACK %1 AUDIO").arg(number, 2, 10, QLatin1Char('0'));
    if (!track.title.isEmpty()) cue << QStringLiteral("    TITLE ") + quoted(track.title);
    if (!track.performer.isEmpty())
      cue << QStringLiteral("    PERFORMER ") + quoted(track.performer);
    cue << QStringLiteral("    INDEX 01 ") + msf(bin.size() / kFrameBytes);
    image.offsets << discAddress + kLeadIn;
    // The tone is keyed by the track's number on the disc, so a leading data track shifts every
    // audio tone by one step.
    const QByteArray samples = audioTrack(number, track.frames, spec.noise);
    image.samples << samples;
    bin += samples;
    discAddress += track.frames;
  }
  if (spec.data == DataTrack::Last) addData(true);
  // The lead-out, one address past the last track.
  image.offsets << discAddress + kLeadIn;

  QFile binFile(image.binPath);
  QFile cueFile(image.cuePath);
  const QByteArray cueBytes = cue.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
  // If either file fails to open or is written short, the result keeps ok false; files already
  // written stay on disk.
  if (!binFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      binFile.write(bin) != bin.size() ||
      !cueFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      cueFile.write(cueBytes) != cueBytes.size()) {
    image.error = QStringLiteral("cannot write the image into ") + folder;
    return image;
  }
  image.ok = true;
  return image;
}

}  // namespace testing_support
