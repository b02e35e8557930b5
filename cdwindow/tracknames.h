#pragma once

#include <QString>

namespace varelune::cdwindow {

// A looked-up title made fit for a file name by the window's replacement
// table (every occurrence, in the table's order: '"' -> "-", ... "(" -> ".").
QString CleanTrackTitle(const QString &title);

// The longest file name a track's text may give, in UTF-8 bytes: room is
// left for " (99)", the longest extension (".Flac") and an encoder's
// temporary prefix (".~XXXXXXXX-", 11 bytes) within 255 bytes.
inline constexpr int kTrackNameBytes = 255 - 5 - 5 - 11;

// The file name (without extension) that a track's text gives: the window's
// clean-up, control characters replaced, leading full stops dropped (no
// hidden files), cut at a character boundary to kTrackNameBytes. Empty when
// nothing but blanks is left.
QString safeTrackFileName(const QString &text);

// The text without its control characters (TAB and line breaks too), as a
// looked-up text goes into a box or a track item.
QString withoutControls(const QString &text);

// What a looked-up title puts into a track item: the window's clean-up of
// it without its control characters (TAB and line breaks too), leading full
// stops kept (the rip makes the file name safe), when that gives a usable
// file name; else the item's old text.
QString lookedUpItemText(const QString &title, const QString &oldText);

}  // namespace varelune::cdwindow
