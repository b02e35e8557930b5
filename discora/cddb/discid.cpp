/*
 * Derives the CDDB disc id, the disc and track lengths and the query arguments from a MediaTOC
 * text. readMediaToc trims the text, cuts it into parts and reads each part's leading number as a
 * frame offset. The last part is the lead-out, and every calculation starts from that. Frames
 * become whole seconds by integer division by 75. A length that leaves its target range gives a
 * kErrorOverflow failure, except in trackTimes, which clamps it.
 */
#include "discora/cddb/discid.h"

#include "discora/cddb/textparts.h"

#include <algorithm>
#include <limits>

namespace varelune::cddb {
namespace {

constexpr int kMaxTocParts = 100;
constexpr int kFramesPerSecond = 75;
// More digits than any frame count; longer numbers are held at this value.
constexpr qint64 kNumberCeiling = 999'999'999'999'999;

int digitSum(qint64 value) {
  int sum = 0;
  // Sums the decimal digits, e.g. 266 gives 14; zero and negative values give 0.
  for (; value > 0; value /= 10) sum += static_cast<int>(value % 10);
  return sum;
}

QString hexDigits(quint32 value, int width) {
  return QString::number(value, 16).rightJustified(width, u'0');
}

bool fitsInt32(qint64 value) {
  return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

Result<QString> overflow() {
  return Result<QString>::failure(kErrorOverflow, "Overflow");
}

}  // namespace

qint64 leadingNumber(const QString &text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
    negative = text.at(i) == u'-';
    ++i;
  }
  qint64 value = 0;
  for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
    value = value * 10 + (text.at(i).unicode() - u'0');
    // Clamping at every digit keeps value * 10 inside qint64, since ten times the ceiling plus
    // nine is far below its maximum. So "+12ab" gives 12, "-5" gives -5 and "x" gives 0.
    if (value > kNumberCeiling) value = kNumberCeiling;
  }
  return negative ? -value : value;
}

std::optional<TocFields> readMediaToc(const QString &mediaToc) {
  const QString toc = trimSpaces(mediaToc);
  // Text that has no space after trimming is not read as a TOC and yields nothing.
  if (toc.isEmpty() || !toc.contains(u' ')) return std::nullopt;
  const QStringList parts = splitLimited(toc, kMaxTocParts);
  TocFields fields;
  fields.parts = parts;
  for (const QString &part : parts) fields.offsets.append(leadingNumber(part));
  // The last part is the lead-out, so its index is the track count: "150 20000 40000" has two
  // tracks.
  fields.trackCount = static_cast<int>(parts.size()) - 1;
  return fields;
}

Result<QString> calMediaId(const QString &mediaToc) {
  const std::optional<TocFields> toc = readMediaToc(mediaToc);
  if (!toc) return Result<QString>::of(QString());
  const int n = toc->trackCount;
  // Each offset is divided before subtracting, so for "150 20000 40000" this is 533 - 2 = 531
  // seconds.
  const qint64 seconds =
      toc->offsets.at(n) / kFramesPerSecond - toc->offsets.at(0) / kFramesPerSecond;
  if (seconds < std::numeric_limits<qint16>::min() ||
      seconds > std::numeric_limits<qint16>::max()) {
    return overflow();
  }
  qint64 checksum = 0;
  // The checksum covers the track starts only, not the lead-out: 150/75 = 2 and 20000/75 = 266
  // give digit sums of 2 + 14 = 16.
  for (int i = 0; i < n; ++i) checksum += digitSum(toc->offsets.at(i) / kFramesPerSecond);
  // Casting through qint16 to quint16 writes a negative length as its 16-bit two's complement,
  // e.g. -1 as "ffff".
  const auto length = static_cast<quint16>(static_cast<qint16>(seconds));
  // The checksum mod 255 takes two hex digits, the length four and the track count two, so 16, 531
  // and 2 give "10021302".
  return Result<QString>::of(hexDigits(static_cast<quint32>(checksum % 255), 2) +
                             hexDigits(length, 4) + hexDigits(static_cast<quint32>(n), 2));
}

Result<qint32> calAlbumLength(const QString &mediaToc) {
  const std::optional<TocFields> toc = readMediaToc(mediaToc);
  if (!toc) return Result<qint32>::of(0);
  const qint64 seconds =
      toc->offsets.at(toc->trackCount) / kFramesPerSecond - toc->offsets.at(0) / kFramesPerSecond;
  if (!fitsInt32(seconds)) return Result<qint32>::failure(kErrorOverflow, "Overflow");
  return Result<qint32>::of(static_cast<qint32>(seconds));
}

Result<QString> calTrackLength(const QString &mediaToc) {
  const std::optional<TocFields> toc = readMediaToc(mediaToc);
  if (!toc) return Result<QString>::of(QString());
  QStringList lengths;
  for (int k = 1; k <= toc->trackCount; ++k) {
    // The difference is taken in frames and then divided, so 20000 - 150 = 19850 frames gives 264
    // seconds.
    const qint64 seconds = (toc->offsets.at(k) - toc->offsets.at(k - 1)) / kFramesPerSecond;
    if (!fitsInt32(seconds)) return overflow();
    lengths.append(QString::number(seconds));
  }
  return Result<QString>::of(lengths.join(u' '));
}

QList<qint32> trackTimes(const TocFields &toc) {
  QList<qint32> times;
  for (int k = 1; k <= toc.trackCount; ++k) {
    const qint64 seconds = (toc.offsets.at(k) - toc.offsets.at(k - 1)) / kFramesPerSecond;
    // Unlike calTrackLength, an out-of-range length is clamped to the qint32 range instead of
    // failing.
    times.append(static_cast<qint32>(std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(),
                                                        std::numeric_limits<qint32>::max())));
  }
  return times;
}

QString queryArgs(const TocFields &toc, const QString &mediaId) {
  QString args = mediaId + u'+' + QString::number(toc.trackCount) + u'+';
  // Track offsets go in as their part texts, not as the parsed numbers; the example TOC gives
  // "10021302+2+150+20000+533".
  for (int k = 0; k < toc.trackCount; ++k) args += toc.parts.at(k) + u'+';
  return args + QString::number(toc.offsets.at(toc.trackCount) / kFramesPerSecond);
}

QString secondsToTimeString(qint16 seconds) {
  // Division truncates toward zero, so -65 gives minutes -1 and rest -5, written "-1:-05".
  const int minutes = seconds / 60;
  const int rest = seconds % 60;
  const QString restText = QString::number(rest < 0 ? -rest : rest).rightJustified(2, u'0');
  return QString::number(minutes) + u':' + (rest < 0 ? QStringLiteral("-") : QString()) + restText;
}

}  // namespace varelune::cddb
