/*
 * Implements Variant's dereferencing, write-back, text and equality, plus changeType, which
 * coerces a value to I2, I4, BOOL or BSTR. changeType first dereferences the source with value(),
 * then routes through toInteger, toBoolean or toText. assignThrough reuses changeType so a
 * by-reference argument is written in its own type. Failures come back as HRESULTs.
 */
#include "platform/com/variant.h"

#include <cmath>
#include <limits>

#include <QLocale>

namespace varelune::com {

Variant Variant::bstr(const QString &text) {
  Variant v;
  v.vt_ = VT_BSTR;
  v.text_ = text;
  return v;
}

Variant Variant::value() const {
  if (!isByRef()) return *this;
  // A null reference yields an error variant holding E_POINTER instead of being read.
  if (!ref_) return Variant::error(E_POINTER);
  switch (baseType()) {
    case VT_I2:
      return i2(*static_cast<const std::int16_t *>(ref_));
    case VT_I4:
      return i4(*static_cast<const std::int32_t *>(ref_));
    case VT_BOOL:
      return boolean(*static_cast<const VariantBool *>(ref_) != 0);
    case VT_BSTR:
      return bstr(*static_cast<const QString *>(ref_));
    case VT_VARIANT:
      // A reference to a Variant is followed again, so a by-reference variant inside it is
      // resolved too.
      return static_cast<const Variant *>(ref_)->value();
    default:
      return Variant::error(DISP_E_BADVARTYPE);
  }
}

HRESULT Variant::assignThrough(const Variant &value) const {
  if (!isByRef()) return E_INVALIDARG;
  if (!ref_) return E_POINTER;
  // A Variant slot takes any type; the source is stored as a by-value copy without conversion.
  if (baseType() == VT_VARIANT) {
    *static_cast<Variant *>(ref_) = value.value();
    return S_OK;
  }
  Variant converted;
  // Converted to the slot's type first: BSTR "42" written through refI2 stores 42, while "70000"
  // returns DISP_E_OVERFLOW and leaves the variable unchanged.
  const HRESULT hr = changeType(value, baseType(), &converted);
  if (failed(hr)) return hr;
  switch (baseType()) {
    case VT_I2:
      *static_cast<std::int16_t *>(ref_) = converted.iVal();
      return S_OK;
    case VT_I4:
      *static_cast<std::int32_t *>(ref_) = converted.lVal();
      return S_OK;
    case VT_BOOL:
      *static_cast<VariantBool *>(ref_) = converted.boolVal() ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case VT_BSTR:
      *static_cast<QString *>(ref_) = converted.bstrVal();
      return S_OK;
    default:
      return DISP_E_BADVARTYPE;
  }
}

QString Variant::describe() const {
  const Variant v = value();
  QString text;
  switch (v.vt_) {
    case VT_EMPTY:
      text = QStringLiteral("EMPTY");
      break;
    case VT_NULL:
      text = QStringLiteral("NULL");
      break;
    case VT_I2:
      text = QStringLiteral("I2 %1").arg(v.iVal());
      break;
    case VT_I4:
      text = QStringLiteral("I4 %1").arg(v.lVal());
      break;
    case VT_BOOL:
      text = v.boolVal() ? QStringLiteral("BOOL True") : QStringLiteral("BOOL False");
      break;
    case VT_BSTR:
      text = QStringLiteral("BSTR \"%1\"").arg(v.bstrVal());
      break;
    case VT_ERROR:
      text = QStringLiteral("ERROR 0x%1")
                 .arg(static_cast<std::uint32_t>(v.scode()), 8, 16, QLatin1Char('0'));
      break;
    default:
      text = QStringLiteral("VT %1").arg(v.vt_);
  }
  // The resolved value is described and BYREF prefixed for a reference, e.g. "BYREF I4 12".
  return isByRef() ? QStringLiteral("BYREF ") + text : text;
}

bool operator==(const Variant &a, const Variant &b) {
  if (a.vt_ != b.vt_) return false;
  // References are equal only when they point at the same variable; the pointed-at values are not
  // compared.
  if (a.isByRef()) return a.ref_ == b.ref_;
  if (a.vt_ == VT_BSTR) return a.text_ == b.text_;
  // Non-string types compare only the stored number, so two EMPTY variants are equal.
  return a.number_ == b.number_;
}

namespace {

// A number written as text: sign, digits, an optional fraction (rounded to
// even), surrounding blanks allowed. Anything else is no number.
HRESULT parseInteger(const QString &text, std::int64_t *out) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return DISP_E_TYPEMISMATCH;
  bool ok = false;
  // Whole numbers are read exactly first, so a large integer string does not lose precision
  // through double.
  const qlonglong whole = trimmed.toLongLong(&ok, 10);
  if (ok) {
    *out = whole;
    return S_OK;
  }
  const double real = QLocale::c().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(real)) return DISP_E_TYPEMISMATCH;
  // Under the default rounding mode "2.5" becomes 2 and "3.5" becomes 4.
  const double rounded = std::nearbyint(real);
  // This bound keeps the cast to int64 in range; the I2 and I4 range checks come later in
  // changeType.
  if (std::fabs(rounded) > 9.0e18) return DISP_E_OVERFLOW;
  *out = static_cast<std::int64_t>(rounded);
  return S_OK;
}

HRESULT toInteger(const Variant &v, std::int64_t *out) {
  switch (v.vt()) {
    case VT_EMPTY:
      *out = 0;
      return S_OK;
    case VT_I2:
    case VT_I4:
      *out = v.lVal();
      return S_OK;
    case VT_BOOL:
      *out = v.boolVal() ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case VT_BSTR:
      return parseInteger(v.bstrVal(), out);
    case VT_NULL:
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    default:
      return DISP_E_BADVARTYPE;
  }
}

HRESULT toBoolean(const Variant &v, bool *out) {
  if (v.vt() == VT_BSTR) {
    const QString trimmed = v.bstrVal().trimmed();
    // Other text falls through to numeric parsing, so "0" is false, "5" true and "yes" a type
    // mismatch.
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
      *out = true;
      return S_OK;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
      *out = false;
      return S_OK;
    }
  }
  std::int64_t number = 0;
  const HRESULT hr = toInteger(v, &number);
  if (failed(hr)) return hr;
  *out = number != 0;
  return S_OK;
}

HRESULT toText(const Variant &v, QString *out) {
  switch (v.vt()) {
    case VT_EMPTY:
      out->clear();
      return S_OK;
    case VT_I2:
    case VT_I4:
      *out = QString::number(v.lVal());
      return S_OK;
    case VT_BOOL:
      *out = v.boolVal() ? QStringLiteral("True") : QStringLiteral("False");
      return S_OK;
    case VT_BSTR:
      *out = v.bstrVal();
      return S_OK;
    case VT_NULL:
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    default:
      return DISP_E_BADVARTYPE;
  }
}

}  // namespace

HRESULT changeType(const Variant &source, VarType target, Variant *out) {
  if (!out) return E_POINTER;
  const Variant v = source.value();
  switch (target) {
    case VT_VARIANT:
      *out = v;
      return S_OK;
    case VT_I2:
    case VT_I4: {
      std::int64_t number = 0;
      const HRESULT hr = toInteger(v, &number);
      if (failed(hr)) return hr;
      // Checked on the 64-bit value so nothing wraps: 40000 overflows VT_I2 but fits VT_I4.
      const bool shortRange = number >= std::numeric_limits<std::int16_t>::min() &&
                              number <= std::numeric_limits<std::int16_t>::max();
      const bool longRange = number >= std::numeric_limits<std::int32_t>::min() &&
                             number <= std::numeric_limits<std::int32_t>::max();
      if (target == VT_I2) {
        if (!shortRange) return DISP_E_OVERFLOW;
        *out = Variant::i2(static_cast<std::int16_t>(number));
      } else {
        if (!longRange) return DISP_E_OVERFLOW;
        *out = Variant::i4(static_cast<std::int32_t>(number));
      }
      return S_OK;
    }
    case VT_BOOL: {
      bool flag = false;
      const HRESULT hr = toBoolean(v, &flag);
      if (failed(hr)) return hr;
      *out = Variant::boolean(flag);
      return S_OK;
    }
    case VT_BSTR: {
      QString text;
      const HRESULT hr = toText(v, &text);
      if (failed(hr)) return hr;
      *out = Variant::bstr(text);
      return S_OK;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
}

}  // namespace varelune::com
