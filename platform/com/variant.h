#pragma once

#include <cstdint>

#include <QString>

#include "platform/com/hresult.h"

namespace varelune::com {

// The value types that cross a dispatch call. A by-reference value points at
// the caller's variable; VT_BYREF is or-ed into the base type.
using VarType = std::uint16_t;
constexpr VarType VT_EMPTY = 0;
constexpr VarType VT_NULL = 1;
constexpr VarType VT_I2 = 2;
constexpr VarType VT_I4 = 3;
constexpr VarType VT_BSTR = 8;
constexpr VarType VT_ERROR = 10;
constexpr VarType VT_BOOL = 11;
constexpr VarType VT_VARIANT = 12;
constexpr VarType VT_BYREF = 0x4000;
constexpr VarType VT_TYPEMASK = 0x0fff;

// A COM Boolean: true is -1.
using VariantBool = std::int16_t;
constexpr VariantBool VARIANT_TRUE = -1;
constexpr VariantBool VARIANT_FALSE = 0;

// A COM string: counted UTF-16 text, which QString is.
using Bstr = QString;

class Variant {
 public:
  Variant() = default;

  static Variant i2(std::int16_t value) { return number(VT_I2, value); }
  static Variant i4(std::int32_t value) { return number(VT_I4, value); }
  static Variant boolean(bool value) {
    return number(VT_BOOL, value ? VARIANT_TRUE : VARIANT_FALSE);
  }
  static Variant bstr(const QString &text);
  static Variant null() { return number(VT_NULL, 0); }
  static Variant error(HRESULT code) { return number(VT_ERROR, code); }
  // What a caller passes for an optional argument it leaves out.
  static Variant missing() { return error(DISP_E_PARAMNOTFOUND); }

  static Variant refI2(std::int16_t *target) { return reference(VT_I2, target); }
  static Variant refI4(std::int32_t *target) { return reference(VT_I4, target); }
  static Variant refBool(VariantBool *target) { return reference(VT_BOOL, target); }
  static Variant refBstr(QString *target) { return reference(VT_BSTR, target); }
  static Variant refVariant(Variant *target) { return reference(VT_VARIANT, target); }

  VarType vt() const { return vt_; }
  VarType baseType() const { return vt_ & VT_TYPEMASK; }
  bool isByRef() const { return (vt_ & VT_BYREF) != 0; }
  bool isMissing() const { return vt_ == VT_ERROR && number_ == DISP_E_PARAMNOTFOUND; }

  // Accessors of a by-value variant of the matching type.
  std::int16_t iVal() const { return static_cast<std::int16_t>(number_); }
  std::int32_t lVal() const { return number_; }
  bool boolVal() const { return number_ != 0; }
  HRESULT scode() const { return number_; }
  const QString &bstrVal() const { return text_; }

  // A by-value copy of what a reference points at (itself when by value).
  Variant value() const;
  // Stores a by-value variant of the base type into the referenced variable.
  HRESULT assignThrough(const Variant &value) const;

  // A short text for test output and reports: "I4 12", "BSTR \"x\"".
  QString describe() const;

  friend bool operator==(const Variant &a, const Variant &b);

 private:
  static Variant number(VarType type, std::int32_t value) {
    Variant v;
    v.vt_ = type;
    v.number_ = value;
    return v;
  }
  static Variant reference(VarType type, void *target) {
    Variant v;
    v.vt_ = static_cast<VarType>(type | VT_BYREF);
    v.ref_ = target;
    return v;
  }

  VarType vt_ = VT_EMPTY;
  std::int32_t number_ = 0;
  QString text_;
  void *ref_ = nullptr;
};

// Converts a value (following a reference) to a by-value variant of the
// target type, the way an automation server coerces its arguments:
// DISP_E_OVERFLOW for a number out of range, DISP_E_TYPEMISMATCH for a value
// that has no meaning in the target type, DISP_E_BADVARTYPE for a type this
// layer does not know.
HRESULT changeType(const Variant &source, VarType target, Variant *out);

}  // namespace varelune::com
