/*
 * Checks changeType against a table of source values, target types and expected results. It also
 * checks writing a value back through a by-ref variant, and the text form of GUIDs.
 */
#include <gtest/gtest.h>

#include "platform/com/guid.h"
#include "platform/com/variant.h"

namespace varelune::com {
namespace {

struct Coercion {
  const char *what;
  Variant source;
  VarType target;
  HRESULT hr;
  Variant expected;
};

TEST(VariantTest, CoercesAsAnAutomationServerDoes) {
  // These locals are the targets of the by-ref cases, which changeType reads through the pointer.
  std::int16_t shortValue = 12;
  std::int32_t longValue = 70000;
  VariantBool flag = VARIANT_TRUE;
  QString text = QStringLiteral(" 42 ");
  // The rows cover the I2 range edges (32767 fits, 32768 and -32769 overflow), trimmed text,
  // rounding half to even (2.5 gives 2), and empty text failing where an empty variant gives 0.
  // True becomes -1, any non-zero number becomes true, and a VT_VARIANT target unwraps a reference
  // but keeps its type.
  const Coercion cases[] = {
      {"I2 to I4", Variant::i2(-5), VT_I4, S_OK, Variant::i4(-5)},
      {"I4 in range to I2", Variant::i4(32767), VT_I2, S_OK, Variant::i2(32767)},
      {"I4 above range to I2", Variant::i4(32768), VT_I2, DISP_E_OVERFLOW, {}},
      {"I4 below range to I2", Variant::i4(-32769), VT_I2, DISP_E_OVERFLOW, {}},
      {"text to I2", Variant::bstr(QStringLiteral("3")), VT_I2, S_OK, Variant::i2(3)},
      {"text with blanks to I4", Variant::bstr(QStringLiteral(" -7 ")), VT_I4, S_OK,
       Variant::i4(-7)},
      {"fraction rounds to even", Variant::bstr(QStringLiteral("2.5")), VT_I4, S_OK,
       Variant::i4(2)},
      {"text too large for I2", Variant::bstr(QStringLiteral("40000")), VT_I2, DISP_E_OVERFLOW, {}},
      {"word to I4", Variant::bstr(QStringLiteral("abc")), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"empty text to I4", Variant::bstr({}), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"empty to I4", Variant(), VT_I4, S_OK, Variant::i4(0)},
      {"null to I4", Variant::null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"missing to BSTR", Variant::missing(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {"true to I2", Variant::boolean(true), VT_I2, S_OK, Variant::i2(-1)},
      {"number to BOOL", Variant::i4(5), VT_BOOL, S_OK, Variant::boolean(true)},
      {"zero to BOOL", Variant::i2(0), VT_BOOL, S_OK, Variant::boolean(false)},
      {"word True to BOOL", Variant::bstr(QStringLiteral("true")), VT_BOOL, S_OK,
       Variant::boolean(true)},
      {"word to BOOL", Variant::bstr(QStringLiteral("maybe")), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"I4 to BSTR", Variant::i4(-12), VT_BSTR, S_OK, Variant::bstr(QStringLiteral("-12"))},
      {"BOOL to BSTR", Variant::boolean(false), VT_BSTR, S_OK,
       Variant::bstr(QStringLiteral("False"))},
      {"by-ref I2 to I4", Variant::refI2(&shortValue), VT_I4, S_OK, Variant::i4(12)},
      {"by-ref I4 to I2", Variant::refI4(&longValue), VT_I2, DISP_E_OVERFLOW, {}},
      {"by-ref BOOL to BOOL", Variant::refBool(&flag), VT_BOOL, S_OK, Variant::boolean(true)},
      {"by-ref text to I2", Variant::refBstr(&text), VT_I2, S_OK, Variant::i2(42)},
      {"anything to VARIANT", Variant::refI2(&shortValue), VT_VARIANT, S_OK, Variant::i2(12)},
      {"unknown target", Variant::i2(1), 99, DISP_E_BADVARTYPE, {}},
  };
  for (const Coercion &c : cases) {
    Variant out;
    // out is compared only when the conversion should succeed, and describe() names the value in
    // the failure message.
    EXPECT_EQ(changeType(c.source, c.target, &out), c.hr) << c.what;
    if (succeeded(c.hr)) {
      EXPECT_EQ(out, c.expected) << c.what << ": " << out.describe().toStdString();
    }
  }
}

TEST(VariantTest, AssignThroughWritesTheCallersVariableInItsType) {
  std::int16_t target = 0;
  const Variant ref = Variant::refI2(&target);
  // The text is converted to the referenced I2 before it is stored.
  EXPECT_EQ(ref.assignThrough(Variant::bstr(QStringLiteral("17"))), S_OK);
  EXPECT_EQ(target, 17);
  // 100000 does not fit in an I2, and the failed conversion leaves the variable at 17.
  EXPECT_EQ(ref.assignThrough(Variant::i4(100000)), DISP_E_OVERFLOW);
  EXPECT_EQ(target, 17);
  // Only a reference can be assigned through, and a null reference is refused with a code of its
  // own.
  EXPECT_EQ(Variant::i2(1).assignThrough(Variant::i2(2)), E_INVALIDARG);
  EXPECT_EQ(Variant::refI4(nullptr).assignThrough(Variant::i4(2)), E_POINTER);
}

TEST(GuidTest, TextFormRoundTripsAndRejectsMalformedText) {
  const Guid id =
      makeGuid(0x69849813, 0xcd3c, 0x4716, 0xa5, 0x5c, 0xa0, 0x20, 0x3b, 0x86, 0x6c, 0x8b);
  // The text form is upper-case hexadecimal in braces.
  EXPECT_EQ(id.toString(), QStringLiteral("{69849813-CD3C-4716-A55C-A0203B866C8B}"));
  EXPECT_EQ(Guid::fromString(id.toString()), id);
  // Lower case without braces is read as well.
  EXPECT_EQ(Guid::fromString(QStringLiteral("69849813-cd3c-4716-a55c-a0203b866c8b")), id);
  // These are refused: empty text, a missing closing brace, groups of the wrong length, a non-hex
  // digit, and no hyphens.
  for (const char *bad :
       {"", "{69849813-CD3C-4716-A55C-A0203B866C8B", "{6984981-CD3C-4716-A55C-A0203B866C8BF}",
        "{69849813-CD3C-4716-A55C-A0203B866C8G}", "69849813CD3C4716A55CA0203B866C8B"}) {
    // Text that cannot be read gives a Guid that tests false.
    EXPECT_FALSE(Guid::fromString(QLatin1String(bad))) << bad;
  }
}

}  // namespace
}  // namespace varelune::com
