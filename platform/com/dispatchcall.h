#pragma once

#include <vector>

#include "platform/com/dispatch.h"

namespace varelune::com {

// The caller's side of a late-bound call: arguments in their natural order,
// laid out for Invoke by these helpers.
struct CallResult {
  HRESULT hr = E_FAIL;
  Variant value;
  ExcepInfo excepInfo;
  unsigned argErr = 0;

  bool ok() const { return succeeded(hr); }
};

CallResult invoke(IDispatch *object, DispId member, InvokeFlags flags,
                  std::vector<Variant> args = {});
// Method call as a late-bound caller makes it (method or property get).
CallResult callMethod(IDispatch *object, DispId member, std::vector<Variant> args = {});
CallResult getProperty(IDispatch *object, DispId member, std::vector<Variant> args = {});
CallResult putProperty(IDispatch *object, DispId member, const Variant &value,
                       std::vector<Variant> indexArgs = {});
// The id of a member name, DISPID_UNKNOWN when the object has none.
DispId idOfName(IDispatch *object, const QString &name);

}  // namespace varelune::com
