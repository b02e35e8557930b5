/*
 * Exercises the table-driven dispatch layer through a small automation object whose Invoke passes
 * every call to invokeFromTable along with a static TypeInfo table. The table, not Sample, matches
 * member ids against invoke flags, counts and coerces arguments, fills optional defaults and
 * places named arguments. The lambda therefore sees only a PreparedCall whose args already have
 * their declared types. The tests drive the object through callMethod, getProperty, putProperty
 * and invoke, and through raw Invoke calls with malformed DispParams.
 */
#include <gtest/gtest.h>

#include "platform/com/dispatchcall.h"

namespace varelune::com {
namespace {

// A small automation object: Scale(value, [factor = 2]) returns value *
// factor; Swap(byref a) writes a back negated; Caption is a text property;
// Item(index) is read-only with an index; Fail always fails.
class Sample final : public IDispatch {
 public:
  static ComPtr<Sample> create() { return ComPtr<Sample>::adopt(new Sample); }

  HRESULT QueryInterface(const IID &iid, void **object) override {
    // Only IUnknown and IDispatch are answered; for any other id, *object is left as it was.
    if (iid != IUnknown::iid && iid != IDispatch::iid) return E_NOINTERFACE;
    *object = static_cast<IDispatch *>(this);
    // Each successful query hands out a new reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override {
    // The count is kept in a local so it can still be returned after delete this has freed the
    // object.
    const auto left = refs_.release();
    if (left == 0) delete this;
    return left;
  }
  // GetTypeInfo hands out the function-static table, so the pointer stays valid for the whole run
  // and is never released.
  HRESULT GetTypeInfoCount(unsigned *count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(const TypeInfo **info) override {
    *info = &typeInfo();
    return S_OK;
  }
  HRESULT GetIDsOfNames(const QString *names, unsigned count, DispId *ids) override {
    return getIdsOfNames(typeInfo(), names, count, ids);
  }
  HRESULT Invoke(DispId member, InvokeFlags flags, DispParams *params, Variant *result,
                 ExcepInfo *excepInfo, unsigned *argErr) override {
    return invokeFromTable(
        typeInfo(), member, flags, params, result, excepInfo, argErr,
        [this](PreparedCall &call, Variant *value) {
          // invokeFromTable has already matched the id and the flags against the table, so ids 1
          // to 4 arrive here. Fail (id 5) falls to the default, and the table reports that error
          // as an exception.
          switch (call.member->id) {
            case 1:
              *value = Variant::i4(call.args[0].lVal() * call.args[1].lVal());
              return S_OK;
            case 2:
              // Only the prepared argument changes here. The tests show the caller's variable
              // changing through refI2 and refI4, so writing back through a reference happens
              // outside this lambda.
              call.args[0] = Variant::i2(-call.args[0].iVal());
              return S_OK;
            case 3:
              // Caption is the one member with both halves. isPut tells a put, whose value is
              // args[0] already coerced to text, from a get.
              if (call.isPut) {
                caption = call.args[0].bstrVal();
              } else {
                *value = Variant::bstr(caption);
              }
              return S_OK;
            case 4:
              *value = Variant::bstr(QStringLiteral("item %1").arg(call.args[0].iVal()));
              return S_OK;
            default:
              return CTL_E_OVERFLOW;
          }
        });
  }

  static const TypeInfo &typeInfo() {
    // The table is built once, on first use, and stays constant afterwards.
    static const TypeInfo info = [] {
      const auto param = [](const char *name, VarType type) {
        ParamDesc p;
        p.name = QLatin1String(name);
        p.type = type;
        return p;
      };
      const auto member = [](const char *name, DispId id, MemberKind kind,
                             std::vector<ParamDesc> params, VarType result) {
        MemberDesc m;
        m.name = QLatin1String(name);
        m.id = id;
        m.kind = kind;
        m.params = std::move(params);
        m.result = result;
        return m;
      };
      // Because factor is optional and defaults to 2, Scale(7) gives 7 * 2 = 14.
      ParamDesc factor = param("factor", VT_I4);
      factor.optional = true;
      factor.defaultValue = Variant::i4(2);
      ParamDesc a = param("a", VT_I2);
      a.byRef = true;
      a.out = true;
      MemberDesc caption = member("Caption", 3, MemberKind::Property, {}, VT_BSTR);
      // putValue is what makes Caption writable. Item has no putValue and is a PropertyGet, so a
      // put to it is not found.
      caption.putValue = param("text", VT_BSTR);
      TypeInfo t;
      t.name = QStringLiteral("Sample");
      t.members = {member("Scale", 1, MemberKind::Method, {param("value", VT_I4), factor}, VT_I4),
                   member("Swap", 2, MemberKind::Method, {a}, VT_EMPTY), caption,
                   member("Item", 4, MemberKind::PropertyGet, {param("index", VT_I2)}, VT_BSTR),
                   member("Fail", 5, MemberKind::Method, {}, VT_EMPTY)};
      return t;
    }();
    return info;
  }

  QString caption;

 private:
  RefCount refs_;
};

TEST(DispatchTest, ArgumentsAreCoercedDefaultedAndCheckedByTheTable) {
  ComPtr<Sample> object = Sample::create();
  struct Case {
    const char *what;
    std::vector<Variant> args;
    HRESULT hr;
    std::int32_t result;
    unsigned argErr;
  };
  // A missing variant counts as left out, so factor still defaults to 2. Text such as "4" is
  // coerced to VT_I4, giving 4 * 3 = 12. argErr counts from the last argument: in "wrong type" the
  // text sits in factor and reports 0, and in "wrong first type" it sits in value and reports 1.
  const Case cases[] = {
      {"both given", {Variant::i4(3), Variant::i4(5)}, S_OK, 15, 0},
      {"optional left out", {Variant::i2(7)}, S_OK, 14, 0},
      {"optional marked missing", {Variant::i2(7), Variant::missing()}, S_OK, 14, 0},
      {"text coerced", {Variant::bstr(QStringLiteral("4")), Variant::i2(3)}, S_OK, 12, 0},
      {"required marked missing", {Variant::missing()}, DISP_E_PARAMNOTOPTIONAL, 0, 0},
      {"too few", {}, DISP_E_BADPARAMCOUNT, 0, 0},
      {"too many", {Variant::i4(1), Variant::i4(2), Variant::i4(3)}, DISP_E_BADPARAMCOUNT, 0, 0},
      // args are laid out last first: the second argument is at index 0.
      {"wrong type",
       {Variant::i4(1), Variant::bstr(QStringLiteral("x"))},
       DISP_E_TYPEMISMATCH,
       0,
       0},
      {"wrong first type",
       {Variant::bstr(QStringLiteral("x")), Variant::i4(1)},
       DISP_E_TYPEMISMATCH,
       0,
       1},
  };
  for (const Case &c : cases) {
    const CallResult r = callMethod(object.get(), 1, c.args);
    EXPECT_EQ(r.hr, c.hr) << c.what;
    // A failed call carries no value to compare.
    if (r.ok()) {
      EXPECT_EQ(r.value, Variant::i4(c.result)) << c.what;
    }
    // argErr is checked only for the errors that point at one argument.
    if (c.hr == DISP_E_TYPEMISMATCH || c.hr == DISP_E_PARAMNOTOPTIONAL) {
      EXPECT_EQ(r.argErr, c.argErr) << c.what;
    }
  }
}

TEST(DispatchTest, OutArgumentsAreWrittenBackOnlyThroughReferences) {
  ComPtr<Sample> object = Sample::create();
  std::int16_t a = 9;
  EXPECT_EQ(callMethod(object.get(), 2, {Variant::refI2(&a)}).hr, S_OK);
  EXPECT_EQ(a, -9);
  std::int32_t wide = 5;
  // The 32-bit variable is passed in as the declared VT_I2, and -5 comes back in the variable's
  // own width.
  EXPECT_EQ(callMethod(object.get(), 2, {Variant::refI4(&wide)}).hr, S_OK);
  EXPECT_EQ(wide, -5);
  // A by-value argument is accepted too; it simply has nothing to write back.
  EXPECT_EQ(callMethod(object.get(), 2, {Variant::i2(3)}).hr, S_OK);
}

TEST(DispatchTest, PropertyHalvesAndFlagsAreKeptApart) {
  ComPtr<Sample> object = Sample::create();
  EXPECT_EQ(putProperty(object.get(), 3, Variant::bstr(QStringLiteral("hello"))).hr, S_OK);
  EXPECT_EQ(getProperty(object.get(), 3).value, Variant::bstr(QStringLiteral("hello")));
  // The put value is coerced to the declared text type, so 12 is stored as "12".
  EXPECT_EQ(putProperty(object.get(), 3, Variant::i4(12)).hr, S_OK);
  EXPECT_EQ(object->caption, QStringLiteral("12"));
  EXPECT_EQ(putProperty(object.get(), 4, Variant::i2(1)).hr, DISP_E_MEMBERNOTFOUND);
  // The index 3 arrives as VT_I4 and is coerced to the declared VT_I2.
  EXPECT_EQ(getProperty(object.get(), 4, {Variant::i4(3)}).value,
            Variant::bstr(QStringLiteral("item 3")));
  // Flags of 0 match no member kind, so even an existing id is not found.
  EXPECT_EQ(invoke(object.get(), 4, 0, {Variant::i2(1)}).hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(callMethod(object.get(), 99).hr, DISP_E_MEMBERNOTFOUND);

  // A put without its named value, and a named argument a get does not take.
  Variant value = Variant::bstr(QStringLiteral("x"));
  // The fields are the arguments, the named ids, the argument count and the named count. A put
  // must name its value DISPID_PROPERTYPUT; without that name, the value is not found.
  DispParams unnamed{&value, nullptr, 1, 0};
  Variant result;
  EXPECT_EQ(object->Invoke(3, DISPATCH_PROPERTYPUT, &unnamed, &result, nullptr, nullptr),
            DISP_E_PARAMNOTFOUND);
  DispId named = DISPID_PROPERTYPUT;
  // A get given that same named id has no parameter to put it in.
  DispParams wrongNamed{&value, &named, 1, 1};
  EXPECT_EQ(object->Invoke(4, DISPATCH_PROPERTYGET, &wrongNamed, &result, nullptr, nullptr),
            DISP_E_PARAMNOTFOUND);
  // A count of two with no argument array is refused before any member runs.
  DispParams broken{nullptr, nullptr, 2, 0};
  EXPECT_EQ(object->Invoke(1, DISPATCH_METHOD, &broken, &result, nullptr, nullptr), E_INVALIDARG);
}

TEST(DispatchTest, NamedArgumentsGoToTheirParameters) {
  ComPtr<Sample> object = Sample::create();
  // Names are matched without regard to case. The first name is the member and the rest are its
  // parameters, whose ids are their positions (value 0, factor 1).
  const QString names[] = {QStringLiteral("scale"), QStringLiteral("FACTOR"),
                           QStringLiteral("value")};
  DispId ids[3] = {};
  ASSERT_EQ(object->GetIDsOfNames(names, 3, ids), S_OK);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  // Named arguments come first in the array. args[0] goes to the parameter that namedIds[0] names,
  // and the remaining args[1] fills value, so 4 * 10 = 40.
  Variant args[] = {Variant::i4(10), Variant::i4(4)};  // factor := 10, then value 4
  DispId namedIds[] = {1};
  DispParams params{args, namedIds, 2, 1};
  Variant result;
  ASSERT_EQ(object->Invoke(1, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result, Variant::i4(40));

  const QString unknown[] = {QStringLiteral("Scale"), QStringLiteral("nope")};
  // One unknown name fails the lookup, and its slot gets DISPID_UNKNOWN.
  EXPECT_EQ(object->GetIDsOfNames(unknown, 2, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(idOfName(object.get(), QStringLiteral("Missing")), DISPID_UNKNOWN);
}

TEST(DispatchTest, AMembersOwnFailureComesBackAsAnException) {
  ComPtr<Sample> object = Sample::create();
  // Fail's CTL_E_OVERFLOW comes back wrapped: the call returns DISP_E_EXCEPTION, with the member's
  // code in scode and the table's type name as source.
  const CallResult r = callMethod(object.get(), 5);
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.excepInfo.scode, CTL_E_OVERFLOW);
  EXPECT_EQ(r.excepInfo.source, QStringLiteral("Sample"));
}

}  // namespace
}  // namespace varelune::com
