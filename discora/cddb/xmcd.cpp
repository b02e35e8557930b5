#include "discora/cddb/xmcd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "discora/cddb/client.h"
#include "discora/cddb/textparts.h"

namespace varelune::cddb {
namespace {

// Keys are read only at the start of a line (any letter case): a title that
// happens to hold "ttitle" or "extt" is a value, not a key.
bool hasKey(const QString &line, QLatin1String key) {
  return line.startsWith(key, Qt::CaseInsensitive);
}

// Items of a keyed list (TTITLEn, EXTTn): consecutive lines with the same key
// continue one item.
struct KeyedItems {
  QString lastKey;
  QStringList items;

  void add(const QString &line) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) return;
    const QString key = line.left(equals).toUpper();
    const QString value = line.mid(equals + 1);
    if (key == lastKey && !items.isEmpty()) {
      items.last() += value;
    } else {
      lastKey = key;
      items.append(value);
    }
  }
};

struct EntryParse {
  QString title;
  QString notes;
  KeyedItems names;
  KeyedItems trackNotes;
};

// A title that is more than the blanks and the "/" between artist and album.
bool namesSomething(const QString &title) {
  return std::any_of(title.begin(), title.end(), [](QChar c) { return c != u' ' && c != u'/'; });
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
    parse.names.add(line);
  } else if (hasKey(line, QLatin1String("EXTT"))) {
    parse.trackNotes.add(line);
  } else if (hasKey(line, QLatin1String("EXTD="))) {
    parse.notes += line.mid(5);
  }
}

}  // namespace

bool isEntryAnswer(const QString &answer, const QString &category, const QString &discId) {
  if (answer.size() > kMaxEntryChars || answerStatus(answer) != 210) return false;
  const QStringList lines = answerLines(answer);
  const QStringList status = lines.constFirst().split(u' ');
  if (status.size() < 3 || status.at(1).compare(category, Qt::CaseInsensitive) != 0 ||
      status.at(2).compare(discId, Qt::CaseInsensitive) != 0) {
    return false;
  }
  QString title;
  bool namesATrack = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    if (line == u'.') return !trimSpaces(title).isEmpty() && (namesSomething(title) || namesATrack);
    if (hasKey(line, QLatin1String("DTITLE="))) title += line.mid(7);
    if (hasKey(line, QLatin1String("TTITLE")) && line.contains(u'='))
      namesATrack = namesATrack || namesSomething(line.section(u'=', 1));
  }
  return false;  // the entry never ends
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
  for (const QString &name : parse.names.items) result.trackNames.append(decodeXmcdValue(name));
  for (const QString &note : parse.trackNotes.items) {
    result.trackNotes.append(decodeXmcdValue(note));
  }
  result.albumNotes += decodeXmcdValue(parse.notes);
}

}  // namespace varelune::cddb
