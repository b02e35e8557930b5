/*
 * Builds the xmcd text of a submission and checks the editor's input, both from plain structs.
 * writeEntry passes each field through the helpers here. One-line values have their backslashes
 * doubled and their control characters turned into blanks. Notes have their backslashes doubled
 * and their line breaks turned into the two characters backslash and n, and they are split over
 * lines of at most 80 characters. checkEntry marks faulty album fields, then walks the titles to
 * find the first title to correct and the first blank one.
 */
#include "discora/dialogs/entrywriter.h"

#include "discora/dialogs/dialogtexts.h"

namespace varelune::discora {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSeparator = QStringLiteral(" / ");
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

bool isControl(QChar c) {
  // Covers the C0 controls (tab, CR and LF among them), DEL, and the C1 range 0x80 to 0x9F.
  return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}

QString escapeBackslashes(const QString &text) {
  QString out = text;
  return out.replace(u'\\', QStringLiteral("\\\\"));
}

// Text that stays on its line: no control character can break it.
QString oneLine(const QString &text) {
  QString out = text;
  for (QChar &c : out) {
    if (isControl(c)) c = u' ';
  }
  return out;
}

// A one-line value, its backslashes escaped as readers of values expect.
QString lineValue(const QString &text) {
  return oneLine(escapeBackslashes(text));
}

// A note: every kind of line break as the two characters "\n".
QString noteValue(const QString &text) {
  // Backslashes are doubled before the line breaks are written, so the backslash of an inserted \n
  // is not doubled again.
  const QString escaped = escapeBackslashes(text);
  QString out;
  out.reserve(escaped.size());
  for (qsizetype i = 0; i < escaped.size(); ++i) {
    const QChar c = escaped.at(i);
    if (c == u'\r' || c == u'\n') {
      out += QStringLiteral("\\n");
      // CR LF counts as one break and gives one \n, while a lone CR or LF gives one each. So
      // "a\r\nb" and "a\nb" give the same value.
      if (c == u'\r' && i + 1 < escaped.size() && escaped.at(i + 1) == u'\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// One line per 80 characters of the note; an empty note still gives one.
void appendNoteLines(QString &entry, const QString &key, const QString &note) {
  const QString value = noteValue(note);
  qsizetype at = 0;
  do {
    const QString chunk = leftChars(value.mid(at), kNoteLineChars);
    entry += key + u'=' + chunk + kCrLf;
    // An empty value gives an empty chunk, and stepping by one then ends the loop after a single
    // "key=" line. A 170-character note gives lines of 80, 80 and 10 characters.
    at += chunk.isEmpty() ? 1 : chunk.size();
  } while (at < value.size());
}

bool containsText(const QString &text, const QString &part) {
  return text.contains(part, Qt::CaseInsensitive);
}

bool hasSecondSeparator(const QString &title) {
  const qsizetype first = title.indexOf(kSeparator);
  // The second search starts after the end of the first separator. So "A / B / C" counts, but two
  // separators that share a blank, as in "A / / B", do not.
  return first >= 0 && title.indexOf(kSeparator, first + kSeparator.size()) >= 0;
}

bool isYearOutOfRange(const QString &year) {
  // An empty year passes. Otherwise only its leading digits count: "1999" passes, "19" and "abc"
  // (value 0) fail, and "2000s" reads as 2000.
  if (year.isEmpty()) return false;
  const qint64 value = leadingNumber(year);
  return value < kFirstYear || value > kLastYear;
}

}  // namespace

QString leftChars(const QString &text, qsizetype count) {
  if (count >= text.size()) return text;
  // A cut just after a high surrogate would leave half a pair, so the cut moves one character
  // left. Example: count 5 with a pair at indexes 4 and 5 keeps 4 characters.
  if (count > 0 && text.at(count - 1).isHighSurrogate()) --count;
  return text.left(count);
}

qint64 leadingNumber(const QString &text) {
  constexpr qint64 kCap = 1'000'000'000'000LL;
  qint64 value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') break;
    // The cap keeps value * 10 well inside qint64, so a long run of digits stops at 10^12 instead
    // of overflowing. Examples: "12ab" gives 12, and "-5" gives 0.
    value = std::min(kCap, value * 10 + (c.unicode() - u'0'));
  }
  return value;
}

QString writeEntry(const EntryFields &fields) {
  // The last TOC part is the lead-out, not a track. An empty list gives zero tracks instead of -1.
  const qsizetype tracks = std::max<qsizetype>(0, fields.tocParts.size() - 1);
  QString entry;
  entry += QStringLiteral("# xmcd") + kCrLf + u'#' + kCrLf;
  entry += QStringLiteral("# Track frame offsets:") + kCrLf;
  for (qsizetype k = 0; k < tracks; ++k)
    entry += QStringLiteral("#   ") + oneLine(fields.tocParts[k]) + kCrLf;
  // The lead-out offset in frames divided by 75 frames a second: 225000 gives 3000 seconds.
  const qint64 seconds = fields.tocParts.isEmpty() ? 0 : leadingNumber(fields.tocParts.last()) / 75;
  entry += u'#' + kCrLf;
  entry += QStringLiteral("# Disc length: ") + QString::number(seconds) +
           QStringLiteral(" seconds") + kCrLf + u'#' + kCrLf;
  entry += QStringLiteral("# Revision: ") + QString::number(fields.revision) + kCrLf;
  // The host's name and the TOC are outside text too.
  entry += QStringLiteral("# Submitted via: ") + oneLine(fields.app) + kCrLf + u'#' + kCrLf;
  entry += QStringLiteral("DISCID=") + oneLine(fields.discId) + kCrLf;
  entry += QStringLiteral("DTITLE=") + lineValue(fields.artist) + kSeparator +
           lineValue(fields.album) + kCrLf;
  entry += QStringLiteral("DYEAR=") + lineValue(fields.year) + kCrLf;
  entry += QStringLiteral("DGENRE=") + lineValue(leftChars(fields.genre, kGenreChars)) + kCrLf;
  for (qsizetype k = 0; k < tracks; ++k) {
    // TTITLE keys count from 0 while tracks count from 1. value() gives an empty title for a
    // missing index.
    entry += QStringLiteral("TTITLE") + QString::number(k) + u'=' +
             lineValue(leftChars(fields.titles.value(k), kTitleChars)) + kCrLf;
  }
  appendNoteLines(entry, QStringLiteral("EXTD"), fields.discNotes);
  for (qsizetype k = 0; k < tracks; ++k) {
    // Every track gets an EXTT line, even one with no note; a missing note comes back empty from
    // value().
    appendNoteLines(entry, QStringLiteral("EXTT") + QString::number(k), fields.trackNotes.value(k));
  }
  entry += QStringLiteral("PLAYORDER=") + kCrLf;
  return entry;
}

EntryVerdict checkEntry(const EntryCheck &check) {
  EntryVerdict verdict;
  const auto badName = [](const QString &text) {
    // DTITLE joins artist and album with the same separator, so an empty name, or a name that
    // contains the separator, would split wrongly.
    return text.isEmpty() || text.contains(kSeparator);
  };
  verdict.markArtist = badName(check.artist);
  verdict.markAlbum = badName(check.album);
  verdict.markCategory = check.category.isEmpty();
  verdict.markGenre = check.genre.isEmpty();
  verdict.markYear = isYearOutOfRange(check.year);
  verdict.valid = !(verdict.markArtist || verdict.markAlbum || verdict.markCategory ||
                    verdict.markGenre || verdict.markYear);

  const QString marker = untitledMarker(check.language);
  bool namedSeen = false;
  for (int k = 1; k <= check.titles.size(); ++k) {
    const QString &title = check.titles[k - 1];
    // lastRead ends at the title where the walk stopped, or at the last title if it never stopped.
    verdict.lastRead = k;
    if (title.isEmpty()) {
      if (!verdict.blankSeen) verdict.firstBlank = k;
      verdict.blankSeen = true;
    } else {
      namedSeen = true;
    }
    const bool second = hasSecondSeparator(title);
    // The walk stops at the first title with a second separator or the untitled marker, so titles
    // after it are not examined for blanks.
    if (second || containsText(title, marker)) {
      verdict.markList = true;
      verdict.currentTrack = k;
      verdict.valid = false;
      verdict.secondSeparator = second;
      break;
    }
  }
  // namedSeen covers only the titles read. If every title read is blank, or there are no titles,
  // the user is sent to track 1.
  if (!namedSeen) {
    verdict.markList = true;
    verdict.currentTrack = 1;
    verdict.valid = false;
  }
  // The blank-title question is only for an entry that is otherwise valid. Example: titles "",
  // "Song" and "A / B / C" give firstBlank 1, currentTrack 3, secondSeparator true and blankSeen
  // false.
  if (!verdict.valid) verdict.blankSeen = false;
  return verdict;
}

}  // namespace varelune::discora
