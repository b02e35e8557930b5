/*
 * Turns a looked-up track title into text for a track item and into a file name. CleanTrackTitle
 * runs the replacement table over the whole title. safeTrackFileName builds on it: control
 * characters become "-", leading full stops go, and the rest is cut to kTrackNameBytes of UTF-8
 * without splitting a code point. lookedUpItemText keeps the cleaned title, with its control
 * characters dropped, only when safeTrackFileName can still make a non-empty name from it.
 */
#include "cdwindow/tracknames.h"

namespace varelune::cdwindow {

namespace {

// One row of the clean-up table: every occurrence of from becomes to.
struct Replacement {
  const char *from;
  const char *to;
};

// Step 3 comes before step 4: "//" becomes one "-".
constexpr Replacement kReplacements[] = {
    {"\"", "-"}, {"\\", "-"}, {"//", "-"}, {"/", "-"}, {"*", "x"}, {"<", "-"},
    {">", "-"},  {"|", "-"},  {":", "-"},  {"?", "."}, {"@", "-"}, {"#", "-"},
    {"!", "."},  {",", "."},  {"&", "."},  {"^", "."}, {"%", "."}, {"~", "."},
    {"$", "."},  {"`", "."},  {"=", "."},  {"+", "."}, {"(", "."}, {")", "."},
};

// Each control character is replaced one for one by "-" rather than dropped, so "a\tb" gives
// "a-b".
QString replaceControls(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) out += c.category() == QChar::Other_Control ? QChar(u'-') : c;
  return out;
}

// Whole code points only, so no character is ever split.
QString cutToBytes(const QString &text, int maxBytes) {
  // Counts the UTF-8 size of one code point at a time and stops before the first one that would
  // pass maxBytes. Example with maxBytes 5: "ab中d" gives 1 + 1 + 3 = 5 bytes for "ab中", and "d" is
  // left off.
  int bytes = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    // A high surrogate followed by a low one is measured as one 4-byte code point, so the pair is
    // kept or cut together.
    const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                      text.at(end + 1).isLowSurrogate();
    const qsizetype length = pair ? 2 : 1;
    const int size = static_cast<int>(text.mid(end, length).toUtf8().size());
    if (bytes + size > maxBytes) break;
    bytes += size;
    end += length;
  }
  return text.left(end);
}

}  // namespace

// Unlike replaceControls, control characters are dropped here, so "a\tb" gives "ab".
QString withoutControls(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Other_Control) out += c;
  return out;
}

QString CleanTrackTitle(const QString &title) {
  QString text = title;
  for (const Replacement &r : kReplacements)
    text.replace(QString::fromUtf8(r.from), QString::fromUtf8(r.to));
  return text;
}

// Cleans first, then drops the leading dots, then cuts, so the dropped dots use none of the byte
// budget.
QString safeTrackFileName(const QString &text) {
  QString name = replaceControls(CleanTrackTitle(text));
  // A leading full stop would hide the file ("?" alone cleans to ".").
  qsizetype dots = 0;
  while (dots < name.size() && name.at(dots) == QLatin1Char('.')) ++dots;
  name = cutToBytes(name.mid(dots), kTrackNameBytes);
  // Only the test trims: a name with leading or trailing blanks is returned with them.
  return name.trimmed().isEmpty() ? QString() : name;
}

// Example: the title "?" cleans to ".", safeTrackFileName drops that dot and gives an empty name,
// so the item keeps oldText.
QString lookedUpItemText(const QString &title, const QString &oldText) {
  const QString shown = withoutControls(CleanTrackTitle(title));
  return safeTrackFileName(shown).isEmpty() ? oldText : shown;
}

}  // namespace varelune::cdwindow
