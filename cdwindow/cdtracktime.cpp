/*
 * Turns CD byte counts and seconds into the window's time texts, maps a stream position onto the
 * position slider and a slider value back onto a byte position, and picks the next or previous
 * listed track with wraparound. Every conversion to whole seconds or slider steps goes through
 * roundHalfEven, so ties go to even everywhere.
 */
#include "cdwindow/cdtracktime.h"

#include <algorithm>
#include <cmath>

namespace varelune::cdwindow {

namespace {

QString twoDigits(std::int64_t value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Minutes and hours are split off only from 60 up, and the hour field appears only when it is not
// zero: 3723 gives m=62, sec=3, then h=1, m=2, so "01:02:03".
QString FormatTime(std::int64_t sec) {
  std::int64_t m = 0;
  std::int64_t h = 0;
  if (sec >= 60) {
    m = sec / 60;
    sec -= 60 * m;
  }
  if (m >= 60) {
    h = m / 60;
    m -= 60 * h;
  }
  QString text;
  if (h > 0) text = twoDigits(h) + QLatin1Char(':');
  return text + twoDigits(m) + QLatin1Char(':') + twoDigits(sec);
}

// 2.5 gives 2 and 3.5 gives 4.
std::int64_t roundHalfEven(double value) {
  // The default rounding mode is to nearest, ties to even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

// 42,424,200 / 176,400 is 240.5, which rounds to the even 240, so "04:00".
QString trackTimeText(std::uint64_t lengthBytes) {
  return FormatTime(roundHalfEven(static_cast<double>(lengthBytes) / kBytesPerSecond));
}

int positionSliderValue(std::uint64_t position, std::uint64_t length, int max) {
  // An all-ones length or position counts as unknown.
  if (length == 0 || length == ~std::uint64_t{0} || position == ~std::uint64_t{0}) return 0;
  const float share = static_cast<float>(position) / static_cast<float>(length);
  return static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(double{share} * max), 0, max));
}

// Example: slider 5000, length 3, max 10000 gives product 15000, whole 1 and twiceRest 10000; that
// equals max and whole is odd, so 2. A value above max is held at max, which gives length.
std::uint64_t seekBytes(int sliderValue, std::uint64_t length, int max) {
  if (max <= 0 || sliderValue <= 0) return 0;
  // In whole numbers, so that an exact half really is one (a CD track's
  // length has 32 bits, the slider 14).
  const std::uint64_t product = std::uint64_t(std::min(sliderValue, max)) * length;
  const std::uint64_t whole = product / unsigned(max);
  const std::uint64_t twiceRest = product % unsigned(max) * 2;
  if (twiceRest > unsigned(max) || (twiceRest == unsigned(max) && whole % 2 == 1)) return whole + 1;
  return whole;
}

QString playingCaption(const QString &itemText, float positionSeconds, float lengthSeconds) {
  return kCaption + QStringLiteral(" - ") + itemText + QStringLiteral(" - [ ") +
         FormatTime(std::max<std::int64_t>(0, roundHalfEven(positionSeconds))) +
         QStringLiteral(" / ") +
         FormatTime(std::max<std::int64_t>(0, roundHalfEven(lengthSeconds))) + QStringLiteral(" ]");
}

QString trackItemText(int track) {
  return QStringLiteral("音軌 ") + QString::number(track + 1);
}

// The first listed track above current, in list order: with {0, 1, 3} and current 2, next gives 3
// and previous gives 1.
int nextTrack(const std::vector<int> &tracks, int current) {
  if (tracks.empty()) return 0;
  for (int track : tracks)
    if (track > current) return track;
  return tracks.front();
}

int previousTrack(const std::vector<int> &tracks, int current) {
  if (tracks.empty()) return -1;
  for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
    if (*it < current) return *it;
  return tracks.back();
}

}  // namespace varelune::cdwindow
