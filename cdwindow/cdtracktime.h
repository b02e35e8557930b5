#pragma once

// The CD window's arithmetic: track times, the position slider, the
// caption and the order of tracks. Widget-free.

#include <QString>

#include <cstdint>
#include <vector>

namespace varelune::cdwindow {

// 44,100 samples of two 16-bit channels.
inline constexpr std::uint32_t kBytesPerSecond = 176400;
inline constexpr int kPositionMax = 10000;
inline const QString kCaption = QStringLiteral("Varelune 2005");

// 245 -> "04:05", 3723 -> "01:02:03".
QString FormatTime(std::int64_t sec);

// Whole seconds, halves to even (the rounding the window uses everywhere).
std::int64_t roundHalfEven(double value);

// A track's length in bytes as its list text: 42,424,200 -> "04:00".
QString trackTimeText(std::uint64_t lengthBytes);

// The position slider's value for the stream's position; 0 for a zero or
// unknown length, and held inside 0..max.
int positionSliderValue(std::uint64_t position, std::uint64_t length, int max = kPositionMax);

// The byte position the released slider asks for.
std::uint64_t seekBytes(int sliderValue, std::uint64_t length, int max = kPositionMax);

// "Varelune 2005 - 音軌 3 - [ 01:05 / 04:00 ]".
QString playingCaption(const QString &itemText, float positionSeconds, float lengthSeconds);

// "音軌 " and the track number counted from 1.
QString trackItemText(int track);

// Track numbers in list order (the items' tags). The next or previous
// listed track after current; past either end it wraps. A current track
// that is not listed (a data track) counts by its number. An empty list
// gives 0 for next and -1 for previous, tracks no disc has.
int nextTrack(const std::vector<int> &tracks, int current);
int previousTrack(const std::vector<int> &tracks, int current);

}  // namespace varelune::cdwindow
