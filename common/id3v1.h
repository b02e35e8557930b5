#pragma once

#include <QString>

#include <cstdint>

namespace varelune {

inline constexpr int kId3v1TagBytes = 128;

// 1 when the file's last 128 bytes begin with "TAG"; 0 when they do not or
// the file is shorter than 128 bytes; 2 when it cannot be opened for reading.
int HasID3v1Tag(const QString &path);

// Writes the ID3 version 1 tag at the end of the existing file, over a tag
// that is there or appended: "TAG", title 30, artist 30, album 30, year 4,
// comment 30 bytes (ANSI code page, space-padded, cut without splitting a
// character), the genre byte. genre is a GenreList position or 255. False,
// and the file untouched, when it is missing, read-only or not a plain file,
// or when the write fails (an appended tag is then taken back).
bool WriteID3v1Tag(const QString &path, const QString &title, const QString &artist,
                   const QString &album, const QString &year, const QString &comment,
                   std::uint8_t genre);

// The 128 tag bytes as WriteID3v1Tag writes them.
QByteArray BuildID3v1Tag(const QString &title, const QString &artist, const QString &album,
                         const QString &year, const QString &comment, std::uint8_t genre);

}  // namespace varelune
