#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace varelune {

// One entry of the genre boxes: the text shown and the genre's number in
// the (extended) ID3 version 1 list.
struct GenreEntry {
  const char *text;  // UTF-8
  std::uint8_t number;
};

inline constexpr int kGenreCount = 148;
inline constexpr std::uint8_t kNoGenre = 255;

// Display order, not the standard numbers.
extern const std::array<GenreEntry, kGenreCount> GenreList;

// The text of position index (0 to 147); "無" for 255; empty otherwise.
QString GenreName(std::uint8_t index);
// The position of the first entry equal to text (exactly); 255 when none.
std::uint8_t GenreIndex(const QString &text);
// The tag's genre byte for a position: the standard number; 255 otherwise.
std::uint8_t GenreNumber(std::uint8_t index);

}  // namespace varelune
