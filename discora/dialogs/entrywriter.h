#pragma once

// The xmcd entry of a submission and the check of the editor's input.
// Widget-free: the submission editor reads its controls into these structs.

#include <QString>
#include <QStringList>

namespace varelune::discora {

// Lengths the entry keeps of a field.
inline constexpr qsizetype kGenreChars = 120;
inline constexpr qsizetype kTitleChars = 240;
inline constexpr qsizetype kNoteLineChars = 80;
// Parts of a MediaTOC that are read.
inline constexpr qsizetype kTocParts = 100;

// The first count characters; a character outside the BMP is never split.
QString leftChars(const QString &text, qsizetype count);
// The value of the decimal digits at the start of text (0 when none).
qint64 leadingNumber(const QString &text);

struct EntryFields {
  QStringList tocParts;  // track offsets, then the lead-out
  QString discId;
  QString app;
  qint16 revision = 0;
  QString artist;
  QString album;
  QString year;
  QString genre;
  QString discNotes;
  QStringList titles;      // track k at k - 1
  QStringList trackNotes;  // track k at k - 1
};

// The entry, every line ended by CR LF. One-line texts (TOC offsets, the
// host's name, disc id, titles, year and genre) have their control characters
// as blanks and notes their line breaks (CR LF, CR, LF) as "\n", so no text
// can start a line of its own; a backslash in a value is written "\\" so
// that readers give it back as typed.
QString writeEntry(const EntryFields &fields);

struct EntryCheck {
  QString artist;
  QString album;
  QString category;
  QString genre;
  QString year;
  QStringList titles;  // track k at k - 1
  qint32 language = 0;
};

// What the check found; the editor marks and shows it.
struct EntryVerdict {
  bool valid = true;
  bool markArtist = false;
  bool markAlbum = false;
  bool markCategory = false;
  bool markGenre = false;
  bool markYear = false;
  bool markList = false;  // also: show the track list with currentTrack
  int currentTrack = 0;   // the track to make current, 0 for none
  int lastRead = 0;       // the last title read, which is left selected
  bool secondSeparator = false;
  bool blankSeen = false;  // valid, but a title is empty: ask the user
  int firstBlank = 0;
};

EntryVerdict checkEntry(const EntryCheck &check);

}  // namespace varelune::discora
