#pragma once

#include <QByteArray>
#include <QString>

namespace varelune {

// The legacy code page that the user's locale would use on the original
// system; texts written into files or sent to devices (ID3v1 fields, APE
// tags, CD-Text) are in it.
int ansiCodePage();
// For tests and for a caller that knows better; 0 returns to the locale's.
void setAnsiCodePage(int codePage);
// The code page a locale name such as "zh_TW.UTF-8" maps to.
int codePageForLocale(const QString &localeName);

// Text to ANSI bytes; unmappable characters become "?". With maxBytes >= 0
// the result is cut to at most that many bytes without splitting a character.
QByteArray toAnsi(const QString &text, int maxBytes = -1);
// How many UTF-16 units at the start of text fit maxBytes ANSI bytes,
// counted in whole characters.
qsizetype ansiPrefixLength(const QString &text, int maxBytes);
// ANSI bytes to text; each byte that does not decode becomes one U+FFFD
// and the text after it is kept.
QString fromAnsi(const QByteArray &bytes);

}  // namespace varelune
