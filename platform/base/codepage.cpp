/*
 * Converts between QString text and the code page the locale calls for, through iconv.
 * ansiCodePage() takes a nonzero override from setAnsiCodePage, or else maps the first non-empty
 * of LC_ALL, LC_CTYPE and LANG (or Qt's system locale name) through codePageForLocale, and each
 * conversion looks it up again. toAnsi and ansiPrefixLength share encodePrefix and differ only in
 * keeping the bytes or the count of units taken. fromAnsi decodes as long a run as iconv accepts
 * and steps over each byte where it stops.
 */
#include "platform/base/codepage.h"

#include <QLocale>
#include <QProcessEnvironment>

#include <iconv.h>
#include <cerrno>

namespace varelune {
namespace {

int g_codePageOverride = 0;

// Any code page not listed here, 1252 included, is converted as CP1252.
const char *iconvName(int codePage) {
  switch (codePage) {
    case 950:
      return "CP950";
    case 936:
      return "CP936";
    case 932:
      return "CP932";
    case 949:
      return "CP949";
    case 1251:
      return "CP1251";
    default:
      return "CP1252";
  }
}

QString localeName() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const QString value = env.value(QString::fromLatin1(name));
    if (!value.isEmpty()) return value;
  }
  return QLocale::system().name();
}

// Owns one iconv descriptor. iconv_open reports failure with (iconv_t)-1, which valid() tests and
// the destructor skips; copying is deleted so the descriptor is closed only once.
class Iconv {
 public:
  Iconv(const char *to, const char *from) : handle_(iconv_open(to, from)) {}
  ~Iconv() {
    if (valid()) iconv_close(handle_);
  }
  Iconv(const Iconv &) = delete;
  Iconv &operator=(const Iconv &) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in; false when some input could not be converted.
  bool convert(const QByteArray &in, QByteArray &out) {
    return convertPrefix(in, 0, out) == in.size();
  }
  // Converts in from byte `from` up to the first byte that does not decode
  // (or an incomplete character at the end); returns the bytes taken.
  qsizetype convertPrefix(const QByteArray &in, qsizetype from, QByteArray &out) {
    const qsizetype length = in.size() - from;
    // Leaves room for four output bytes per input byte plus eight; when out of room, iconv stops
    // early rather than overrun the buffer.
    out.resize(length * 4 + 8);
    char *inPtr = const_cast<char *>(in.constData()) + from;
    size_t inLeft = static_cast<size_t>(length);
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    // The result is not checked, because inLeft alone says where iconv stopped. For example, 5
    // bytes whose third does not decode leave inLeft at 3, so 2 bytes are taken.
    iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
    out.resize(out.size() - static_cast<qsizetype>(outLeft));
    // Resets the shift state so that the next call starts clean.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    return length - static_cast<qsizetype>(inLeft);
  }

 private:
  iconv_t handle_;
};

QByteArray encodeCharacter(Iconv &converter, const QString &character) {
  QByteArray out;
  // A failed or empty conversion yields one "?", so every character costs at least one byte.
  if (!converter.convert(character.toUtf8(), out) || out.isEmpty()) return QByteArrayLiteral("?");
  return out;
}

// Character by character, so that a cut never splits one and an
// unmappable character becomes exactly one "?". Returns the units taken.
qsizetype encodePrefix(const QString &text, int maxBytes, int codePage, QByteArray &result) {
  Iconv converter(iconvName(codePage), "UTF-8");
  if (!converter.valid()) return 0;
  qsizetype i = 0;
  while (i < text.size()) {
    // A high surrogate followed by a low one is one character of two units; an unpaired surrogate
    // is taken alone.
    const qsizetype length =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2
                                                                                               : 1;
    const QByteArray bytes = encodeCharacter(converter, text.mid(i, length));
    // For example, with CP932, maxBytes 3 and a text of two kanji, the first adds 2 bytes and the
    // second would make 4, so the loop stops with i = 1.
    if (maxBytes >= 0 && result.size() + bytes.size() > maxBytes) break;
    result += bytes;
    i += length;
  }
  return i;
}

}  // namespace

int codePageForLocale(const QString &name) {
  // Drops the codeset and modifier, so "uk_UA.UTF-8" becomes "uk_UA", whose language part "uk"
  // then gives 1251.
  const QString lang = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  if (lang == QLatin1String("zh_TW") || lang == QLatin1String("zh_HK")) return 950;
  if (lang == QLatin1String("zh_CN") || lang == QLatin1String("zh_SG")) return 936;
  if (lang.startsWith(QLatin1String("ja"))) return 932;
  if (lang.startsWith(QLatin1String("ko"))) return 949;
  for (const char *cyrillic : {"ru", "uk", "bg"})
    if (lang.section(QLatin1Char('_'), 0, 0) == QLatin1String(cyrillic)) return 1251;
  return 1252;
}

int ansiCodePage() {
  return g_codePageOverride != 0 ? g_codePageOverride : codePageForLocale(localeName());
}

void setAnsiCodePage(int codePage) {
  g_codePageOverride = codePage;
}

QByteArray toAnsi(const QString &text, int maxBytes) {
  QByteArray result;
  encodePrefix(text, maxBytes, ansiCodePage(), result);
  return result;
}

qsizetype ansiPrefixLength(const QString &text, int maxBytes) {
  QByteArray bytes;
  return encodePrefix(text, maxBytes, ansiCodePage(), bytes);
}

QString fromAnsi(const QByteArray &bytes) {
  Iconv converter("UTF-8", iconvName(ansiCodePage()));
  if (!converter.valid()) return QString::fromLatin1(bytes);
  QString text;
  QByteArray out;
  qsizetype at = 0;
  while (at < bytes.size()) {
    const qsizetype taken = converter.convertPrefix(bytes, at, out);
    text += QString::fromUtf8(out);
    at += taken;
    // Bytes remain only where iconv stopped, and skipping one byte guarantees progress. For
    // example, CP932 bytes "A\x81" give "A", then U+FFFD for the lone lead byte.
    if (at < bytes.size()) {
      // Only the byte that does not decode is replaced; the rest goes on.
      text += QChar(QChar::ReplacementCharacter);
      ++at;
    }
  }
  return text;
}

}  // namespace varelune
