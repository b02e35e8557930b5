#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace varelune::com {

using DispId = std::int32_t;
constexpr DispId DISPID_UNKNOWN = -1;
constexpr DispId DISPID_VALUE = 0;
constexpr DispId DISPID_PROPERTYPUT = -3;

using InvokeFlags = std::uint16_t;
constexpr InvokeFlags DISPATCH_METHOD = 1;
constexpr InvokeFlags DISPATCH_PROPERTYGET = 2;
constexpr InvokeFlags DISPATCH_PROPERTYPUT = 4;
constexpr InvokeFlags DISPATCH_PROPERTYPUTREF = 8;

// The arguments of one call, laid out as automation does: args[0] is the
// LAST argument; the named arguments come first, their ids in namedArgs
// (a property put names its value DISPID_PROPERTYPUT).
struct DispParams {
  Variant *args = nullptr;
  DispId *namedArgs = nullptr;
  unsigned argCount = 0;
  unsigned namedArgCount = 0;
};

// Filled when Invoke returns DISP_E_EXCEPTION: the member's own failure.
struct ExcepInfo {
  std::uint16_t code = 0;
  QString source;
  QString description;
  HRESULT scode = S_OK;
};

// One entry of an interface's type information.
enum class MemberKind { Method, PropertyGet, PropertyPut, Property };

struct ParamDesc {
  QString name;
  VarType type = VT_VARIANT;
  bool byRef = false;
  bool optional = false;
  Variant defaultValue;  // used when optional and left out
  bool out = false;      // written back into a by-reference argument
  QString typeName;      // an enumeration's name, where the type is one
};

struct MemberDesc {
  QString name;
  DispId id = DISPID_UNKNOWN;
  MemberKind kind = MemberKind::Method;
  std::vector<ParamDesc> params;  // of the method or of the property's index
  VarType result = VT_EMPTY;      // of the method or property get
  QString resultTypeName;         // an enumeration's name, where the result is one
  ParamDesc putValue;             // the value of a property put
  QString help;

  bool hasGet() const { return kind != MemberKind::PropertyPut; }
  bool hasPut() const { return kind == MemberKind::PropertyPut || kind == MemberKind::Property; }
};

// The type information of one interface: what a type library holds for it.
struct TypeInfo {
  QString name;
  IID iid;
  QString help;
  std::vector<MemberDesc> members;

  const MemberDesc *find(DispId id) const;
  // Member names are matched without regard to letter case.
  const MemberDesc *find(const QString &name) const;
};

struct IDispatch : IUnknown {
  static constexpr IID iid =
      makeGuid(0xd88d7cf6, 0x137f, 0x47b9, 0x81, 0x0b, 0x09, 0xad, 0x80, 0xcb, 0x73, 0xa6);
  // 1 when the object describes itself through GetTypeInfo, else 0.
  virtual HRESULT GetTypeInfoCount(unsigned *count) = 0;
  virtual HRESULT GetTypeInfo(const TypeInfo **info) = 0;
  // names[0] is a member, further names its parameters; unknown names get
  // DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(const QString *names, unsigned count, DispId *ids) = 0;
  virtual HRESULT Invoke(DispId member, InvokeFlags flags, DispParams *params, Variant *result,
                         ExcepInfo *excepInfo, unsigned *argErr) = 0;
};

// A call that Invoke resolved against the type information: which half of
// the member, and every declared argument coerced to its declared type, in
// declaration order (a put's value last).
struct PreparedCall {
  const MemberDesc *member = nullptr;
  bool isPut = false;
  std::vector<Variant> args;
  std::vector<int> sourceIndex;  // position in DispParams::args, -1 when defaulted
};

using MemberCall = std::function<HRESULT(PreparedCall &call, Variant *result)>;

HRESULT getIdsOfNames(const TypeInfo &info, const QString *names, unsigned count, DispId *ids);
HRESULT prepareCall(const TypeInfo &info, DispId member, InvokeFlags flags,
                    const DispParams *params, PreparedCall *call, unsigned *argErr);
// Invoke for an object described by a table: resolves and coerces, runs the
// member, writes out-arguments back and turns a member's own failure into
// DISP_E_EXCEPTION with the failure in excepInfo.
HRESULT invokeFromTable(const TypeInfo &info, DispId member, InvokeFlags flags, DispParams *params,
                        Variant *result, ExcepInfo *excepInfo, unsigned *argErr,
                        const MemberCall &run);

}  // namespace varelune::com
