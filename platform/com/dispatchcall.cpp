/*
 * Turns naturally ordered argument lists into the reversed DispParams layout that Invoke expects,
 * then gathers Invoke's status, result, exception details and failing argument index into one
 * CallResult. callMethod and getProperty only choose the flags for invoke. putProperty builds its
 * own layout so that it can name the value. invoke, putProperty and idOfName test for a null
 * object before calling anything.
 */
#include "platform/com/dispatchcall.h"

#include <algorithm>

namespace varelune::com {

CallResult invoke(IDispatch *object, DispId member, InvokeFlags flags, std::vector<Variant> args) {
  CallResult result;
  if (!object) {
    result.hr = E_POINTER;
    return result;
  }
  // Invoke wants the last argument at args[0], so (a, b, c) is passed as (c, b, a); args is a
  // by-value copy, so the caller's vector keeps its order.
  std::reverse(args.begin(), args.end());
  DispParams params;
  params.args = args.empty() ? nullptr : args.data();
  params.argCount = static_cast<unsigned>(args.size());
  result.hr =
      object->Invoke(member, flags, &params, &result.value, &result.excepInfo, &result.argErr);
  return result;
}

CallResult callMethod(IDispatch *object, DispId member, std::vector<Variant> args) {
  // Both flags are set, so one call reaches a member whether the object declares it as a method or
  // as a property get.
  return invoke(object, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
}

CallResult getProperty(IDispatch *object, DispId member, std::vector<Variant> args) {
  return invoke(object, member, DISPATCH_PROPERTYGET, std::move(args));
}

CallResult putProperty(IDispatch *object, DispId member, const Variant &value,
                       std::vector<Variant> indexArgs) {
  CallResult result;
  if (!object) {
    result.hr = E_POINTER;
    return result;
  }
  // The value goes first (it is the named argument), then the index
  // arguments from last to first.
  std::vector<Variant> args{value};
  args.insert(args.end(), indexArgs.rbegin(), indexArgs.rend());
  DispId named = DISPID_PROPERTYPUT;
  // One named argument, DISPID_PROPERTYPUT, marks args[0] as the value; argCount counts it along
  // with the indexes, e.g. 3 for a value and two indexes.
  DispParams params{args.data(), &named, static_cast<unsigned>(args.size()), 1};
  result.hr = object->Invoke(member, DISPATCH_PROPERTYPUT, &params, &result.value,
                             &result.excepInfo, &result.argErr);
  return result;
}

DispId idOfName(IDispatch *object, const QString &name) {
  DispId id = DISPID_UNKNOWN;
  // Any failure, DISP_E_UNKNOWNNAME included, comes back as DISPID_UNKNOWN, so callers need to
  // test only the id.
  if (!object || failed(object->GetIDsOfNames(&name, 1, &id))) return DISPID_UNKNOWN;
  return id;
}

}  // namespace varelune::com
