#include "discora/cddb/xmcd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "discora/cddb/client.h"

namespace varelune::cddb {
namespace {

// Keys are read only at the start of a line (any letter case): a title that
// happens to hold "ttitle" or "extt" is a value, not a key.
bool hasKey(const QString &line, QLatin1String key) {
  return line.startsWith(key, Qt::CaseInsensitive);
}

// Items of a numbered list (TTITLEn, EXTTn), placed by the number n of the
// key: an entry's lines may come in any order or leave a track out. Every
// line of one key continues its item.
struct NumberedItems {
  QStringList items;  // item n from the key n; a number never seen stays empty

  void add(const QString &line, qsizetype keyLength) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < keyLength) return;
    const int number = keyNumber(QStringView(line).mid(keyLength, equals - keyLength));
    if (number < 0) return;
    if (items.size() <= number) items.resize(number + 1);
    items[number] += line.mid(equals + 1);
  }

 private:
  // The decimal digits of a key; -1 when there are none, others, or a
  // number no disc has.
  static int keyNumber(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 3) return -1;
    int number = 0;
    for (const QChar c : digits) {
      if (c < u'0' || c > u'9') return -1;
      number = number * 10 + (c.unicode() - u'0');
    }
    return number < kMaxEntryTracks ? number : -1;
  }
};

struct EntryParse {
  QString title;
  QString notes;
  NumberedItems names;
  NumberedItems trackNotes;
};

// A character that shows nothing: white space of any kind (TAB, VT, NBSP,
// U+3000 ...), a control or a format character.
bool showsNothing(QChar c) {
  return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

// A title that is more than white space and the "/" between artist and
// album, escapes decoded ("\t" is a TAB).
bool namesSomething(const QString &value) {
  const QString text = decodeXmcdValue(value);
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c != u'/' && !showsNothing(c); });
}

bool isWhiteSpaceOnly(const QString &value) {
  const QString text = decodeXmcdValue(value);
  return std::all_of(text.begin(), text.end(), showsNothing);
}

// The result's items from 0 to the parse's highest number; the caller
// cleared them first.
void placeItems(const QStringList &items, QStringList &target) {
  if (target.size() < items.size()) target.resize(items.size());
  for (qsizetype i = 0; i < items.size(); ++i) target[i] = decodeXmcdValue(items.at(i));
}

void readRevision(const QString &value, LookupResult &result) {
  bool ok = false;
  const double number = value.trimmed().toDouble(&ok);
  if (!ok) return;
  const double rounded = std::nearbyint(number);  // a half goes to the even number
  if (rounded < std::numeric_limits<qint16>::min() ||
      rounded > std::numeric_limits<qint16>::max()) {
    return;
  }
  result.albumRevision = static_cast<qint16>(rounded);
}

void applyTitle(const QString &title, LookupResult &result) {
  const QStringList parts = title.split(QStringLiteral(" / "));
  result.artistName = decodeXmcdValue(parts.at(0));
  result.albumName = decodeXmcdValue(parts.size() > 1 ? parts.at(1) : parts.at(0));
}

void readLine(const QString &line, EntryParse &parse, LookupResult &result) {
  if (hasKey(line, QLatin1String("# Revision:"))) {
    readRevision(line.mid(11), result);
  } else if (hasKey(line, QLatin1String("DYEAR="))) {
    result.albumYear = decodeXmcdValue(line.mid(6));
  } else if (hasKey(line, QLatin1String("DGENRE="))) {
    const QString genre = decodeXmcdValue(line.mid(7));
    if (!genre.isEmpty()) result.albumGenre = genre;
  } else if (hasKey(line, QLatin1String("DTITLE="))) {
    parse.title += line.mid(7);
    applyTitle(parse.title, result);
  } else if (hasKey(line, QLatin1String("TTITLE"))) {
    parse.names.add(line, 6);
  } else if (hasKey(line, QLatin1String("EXTT"))) {
    parse.trackNotes.add(line, 4);
  } else if (hasKey(line, QLatin1String("EXTD="))) {
    parse.notes += line.mid(5);
  }
}

}  // namespace

EntryAnswer readAnswerKind(const QString &answer, const QString &category, const QString &discId) {
  if (answer.size() > kMaxEntryChars || answerStatus(answer) != 210) return EntryAnswer::Broken;
  const QStringList lines = answerLines(answer);
  const QStringList status = lines.constFirst().split(u' ');
  if (status.size() < 3 || status.at(1).compare(category, Qt::CaseInsensitive) != 0 ||
      status.at(2).compare(discId, Qt::CaseInsensitive) != 0) {
    return EntryAnswer::Broken;
  }
  QString title;
  bool titled = false;
  NumberedItems names;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    if (line == u'.') {
      const bool namesATrack = std::any_of(names.items.begin(), names.items.end(), namesSomething);
      if (!isWhiteSpaceOnly(title) && (namesSomething(title) || namesATrack))
        return EntryAnswer::Whole;
      // An entry without its title line is no entry at all.
      return titled ? EntryAnswer::Empty : EntryAnswer::Broken;
    }
    if (hasKey(line, QLatin1String("DTITLE="))) {
      titled = true;
      title += line.mid(7);
    }
    if (hasKey(line, QLatin1String("TTITLE"))) names.add(line, 6);
  }
  return EntryAnswer::Broken;  // the entry never ends
}

bool isEntryAnswer(const QString &answer, const QString &category, const QString &discId) {
  return readAnswerKind(answer, category, discId) == EntryAnswer::Whole;
}

QString decodeXmcdValue(const QString &value) {
  QString text;
  text.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c != u'\\' || i + 1 == value.size()) {
      text += c;
      continue;
    }
    const QChar next = value.at(i + 1);
    if (next == u'n') {
      text += QStringLiteral("\r\n");
    } else if (next == u't') {
      text += u'\t';
    } else if (next == u'\\') {
      text += u'\\';
    } else {
      text += c;
      continue;
    }
    ++i;
  }
  return text;
}

QString encodeXmcdValue(const QString &text) {
  QString value;
  value.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r') {
      if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
      value += QStringLiteral("\\n");
    } else if (c == u'\n') {
      value += QStringLiteral("\\n");
    } else if (c == u'\t') {
      value += QStringLiteral("\\t");
    } else if (c == u'\\') {
      value += QStringLiteral("\\\\");
    } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
      value += c;
    }
  }
  return value;
}

void parseEntryResponse(const QString &response, LookupResult &result) {
  const int code = statusCode(response);
  if (code == 401) {
    if (response.contains(QStringLiteral(" No such CD entry"), Qt::CaseInsensitive)) {
      result.matchCode = MatchCode::None;
    }
    return;
  }
  if (code != 210 || response.size() > kMaxEntryChars) return;
  EntryParse parse;
  for (const QString &line : answerLines(response)) {
    if (line == u'.') break;
    readLine(line, parse, result);
  }
  placeItems(parse.names.items, result.trackNames);
  placeItems(parse.trackNotes.items, result.trackNotes);
  result.albumNotes += decodeXmcdValue(parse.notes);
}

}  // namespace varelune::cddb
