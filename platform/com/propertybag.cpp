/*
 * Implements an in-memory property bag that holds I2, I4, BOOL and BSTR values under names matched
 * without regard to case, together with a tab-separated text form for the host's form data. toText
 * writes one escaped line per value. fromText reads each line back by storing its text as a BSTR
 * and converting that to the recorded type; it skips any line it cannot read. Read and Write
 * record every name they are asked for, whether found or not, in logs the host can inspect.
 */
#include "platform/com/propertybag.h"

namespace varelune::com {

namespace {

// Escapes backslash, tab and both line breaks so that a name or value can never split its field or
// line in the text form; a tab inside a value becomes a backslash followed by t.
QString escapeValue(const QString &text) {
  QString out;
  for (const QChar c : text) {
    if (c == QLatin1Char('\\')) {
      out += QLatin1String("\\\\");
    } else if (c == QLatin1Char('\t')) {
      out += QLatin1String("\\t");
    } else if (c == QLatin1Char('\n')) {
      out += QLatin1String("\\n");
    } else if (c == QLatin1Char('\r')) {
      out += QLatin1String("\\r");
    } else {
      out += c;
    }
  }
  return out;
}

QString unescapeValue(const QString &text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A backslash that ends the text has nothing to escape, so it is kept as it is rather than
    // read past the end.
    if (c != QLatin1Char('\\') || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const QChar next = text[++i];
    if (next == QLatin1Char('t')) {
      out += QLatin1Char('\t');
    } else if (next == QLatin1Char('n')) {
      out += QLatin1Char('\n');
    } else if (next == QLatin1Char('r')) {
      out += QLatin1Char('\r');
    } else {
      // Any other escaped character stands for itself, so two backslashes give one.
      out += next;
    }
  }
  return out;
}

}  // namespace

ComPtr<PropertyBag> PropertyBag::create() {
  return ComPtr<PropertyBag>::adopt(new PropertyBag);
}

ComPtr<PropertyBag> PropertyBag::fromText(const QString &text) {
  ComPtr<PropertyBag> bag = create();
  // Empty lines are dropped; a usable line has exactly three tab-separated fields, which escaping
  // guarantees for lines that toText wrote.
  for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() != 3) continue;
    const QString value = unescapeValue(parts[2]);
    Variant stored = Variant::bstr(value);
    Variant converted;
    if (parts[1] == QLatin1String("I2")) {
      // A value that does not convert, such as abc marked I4, drops only its own line.
      if (failed(changeType(stored, VT_I2, &converted))) continue;
    } else if (parts[1] == QLatin1String("I4")) {
      if (failed(changeType(stored, VT_I4, &converted))) continue;
    } else if (parts[1] == QLatin1String("BOOL")) {
      if (failed(changeType(stored, VT_BOOL, &converted))) continue;
    } else if (parts[1] == QLatin1String("BSTR")) {
      converted = stored;
    } else {
      continue;
    }
    // Appended without a name look-up, so a name repeated in the text gives two entries, and
    // look-ups find the first.
    bag->values_.append({unescapeValue(parts[0]), converted});
  }
  return bag;
}

HRESULT PropertyBag::QueryInterface(const IID &iid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IUnknown::iid || iid == IPropertyBag::iid) {
    *object = static_cast<IPropertyBag *>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::uint32_t PropertyBag::Release() {
  const std::uint32_t left = refs_.release();
  // The bag deletes itself when the last reference goes, which is why its constructor and
  // destructor are private and create() is the way to make one.
  if (left == 0) delete this;
  return left;
}

int PropertyBag::indexOf(const QString &name) const {
  for (int i = 0; i < values_.size(); ++i) {
    if (values_[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

HRESULT PropertyBag::Read(const QString &name, Variant *value) {
  if (!value) return E_POINTER;
  // Logged before the look-up, so names the bag lacks still appear in the log.
  readLog_.append(name);
  const int at = indexOf(name);
  if (at < 0) return E_INVALIDARG;
  const Variant &stored = values_[at].second;
  // VT_EMPTY asks for the value as stored; any other type asks for a conversion in place, e.g. a
  // stored BSTR 12 read into a VT_I4 variant.
  if (value->vt() == VT_EMPTY) {
    *value = stored;
    return S_OK;
  }
  return changeType(stored, value->vt(), value);
}

HRESULT PropertyBag::Write(const QString &name, const Variant &value) {
  writeLog_.append(name);
  const Variant stored = value.value();
  // Only the four types that toText can write are kept; any other type is refused with
  // DISP_E_BADVARTYPE, so the text form always stays readable.
  switch (stored.vt()) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_BSTR:
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  const int at = indexOf(name);
  if (at < 0) {
    // A new name goes to the end, keeping the order of first writes; an existing name keeps its
    // place and its first spelling.
    values_.append({name, stored});
  } else {
    values_[at].second = stored;
  }
  return S_OK;
}

bool PropertyBag::contains(const QString &name) const {
  return indexOf(name) >= 0;
}

Variant PropertyBag::value(const QString &name) const {
  const int at = indexOf(name);
  return at < 0 ? Variant() : values_[at].second;
}

QStringList PropertyBag::names() const {
  QStringList result;
  for (const auto &entry : values_) result.append(entry.first);
  return result;
}

QString PropertyBag::toText() const {
  QString text;
  for (const auto &[name, value] : values_) {
    QString type;
    QString shown;
    switch (value.vt()) {
      case VT_I2:
        type = QStringLiteral("I2");
        shown = QString::number(value.iVal());
        break;
      case VT_I4:
        type = QStringLiteral("I4");
        shown = QString::number(value.lVal());
        break;
      case VT_BOOL:
        type = QStringLiteral("BOOL");
        shown = value.boolVal() ? QStringLiteral("True") : QStringLiteral("False");
        break;
      default:
        // Write and fromText admit only these four types, so only BSTR values reach this branch.
        type = QStringLiteral("BSTR");
        shown = value.bstrVal();
    }
    text += escapeValue(name) + QLatin1Char('\t') + type + QLatin1Char('\t') + escapeValue(shown) +
            QLatin1Char('\n');
  }
  return text;
}

}  // namespace varelune::com
