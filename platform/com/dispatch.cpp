/*
 * Implements late-bound calls against a table of member descriptions. getIdsOfNames maps a member
 * name and its parameter names to ids. prepareCall picks the get or put half of a member, matches
 * the caller's named and positional arguments to declared parameters, fills in defaults and
 * converts each value. invokeFromTable then runs the member through a callback and writes
 * out-parameters back through by-reference arguments.
 */
#include "platform/com/dispatch.h"

namespace varelune::com {

const MemberDesc *TypeInfo::find(DispId id) const {
  for (const MemberDesc &member : members) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

const MemberDesc *TypeInfo::find(const QString &name) const {
  for (const MemberDesc &member : members) {
    // Names match case-insensitively, and the first match wins.
    if (member.name.compare(name, Qt::CaseInsensitive) == 0) return &member;
  }
  return nullptr;
}

HRESULT getIdsOfNames(const TypeInfo &info, const QString *names, unsigned count, DispId *ids) {
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  const MemberDesc *member = info.find(names[0]);
  ids[0] = member ? member->id : DISPID_UNKNOWN;
  bool allKnown = member != nullptr;
  // Later names are the member's parameters, numbered by position, with a put value counted after
  // the last one; params (a, b) plus a put value give b id 1 and the value id 2. Unknown names get
  // DISPID_UNKNOWN and the loop goes on.
  for (unsigned i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (!member) continue;
    std::vector<ParamDesc> params = member->params;
    if (member->hasPut()) params.push_back(member->putValue);
    for (size_t p = 0; p < params.size(); ++p) {
      if (params[p].name.compare(names[i], Qt::CaseInsensitive) == 0) {
        ids[i] = static_cast<DispId>(p);
        break;
      }
    }
    if (ids[i] == DISPID_UNKNOWN) allKnown = false;
  }
  return allKnown ? S_OK : DISP_E_UNKNOWNNAME;
}

namespace {

HRESULT resolveHalf(const MemberDesc &member, InvokeFlags flags, bool *isPut) {
  // A put flag wins over the get and method flags.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (!member.hasPut()) return DISP_E_MEMBERNOTFOUND;
    *isPut = true;
    return S_OK;
  }
  // A late-bound caller often asks for method and property get at once;
  // either one reaches a method or a property get.
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) || !member.hasGet()) {
    return DISP_E_MEMBERNOTFOUND;
  }
  *isPut = false;
  return S_OK;
}

// Which entry of params->args feeds each declared parameter (-1: none).
HRESULT mapArguments(const DispParams &params, size_t declared, bool isPut,
                     std::vector<int> *source) {
  source->assign(declared, -1);
  const unsigned named = params.namedArgCount;
  // Named arguments sit at the front of args, so there cannot be more of them than arguments.
  if (named > params.argCount || (named > 0 && !params.namedArgs)) return E_INVALIDARG;
  for (unsigned i = 0; i < named; ++i) {
    const DispId id = params.namedArgs[i];
    size_t slot = 0;
    if (id == DISPID_PROPERTYPUT) {
      if (!isPut) return DISP_E_PARAMNOTFOUND;
      // The put value always takes the last declared slot, and only a named DISPID_PROPERTYPUT
      // reaches it.
      slot = declared - 1;
    } else if (id >= 0 && static_cast<size_t>(id) < declared - (isPut ? 1 : 0)) {
      slot = static_cast<size_t>(id);
    } else {
      return DISP_E_PARAMNOTFOUND;
    }
    // Naming the same parameter twice is refused.
    if ((*source)[slot] != -1) return DISP_E_PARAMNOTFOUND;
    (*source)[slot] = static_cast<int>(i);
  }
  if (isPut && (*source)[declared - 1] == -1) return DISP_E_PARAMNOTFOUND;
  const unsigned positional = params.argCount - named;
  const size_t indexParams = declared - (isPut ? 1 : 0);
  if (positional > indexParams) return DISP_E_BADPARAMCOUNT;
  // Positional arguments are stored last to first: with argCount 3 and one named, parameter 0
  // reads args[2] and parameter 1 reads args[1].
  for (unsigned k = 0; k < positional; ++k) {
    // A positional slot already filled by a named argument is a clash.
    if ((*source)[k] != -1) return DISP_E_PARAMNOTFOUND;
    (*source)[k] = static_cast<int>(params.argCount - 1 - k);
  }
  return S_OK;
}

}  // namespace

HRESULT prepareCall(const TypeInfo &info, DispId id, InvokeFlags flags, const DispParams *params,
                    PreparedCall *call, unsigned *argErr) {
  if (!call) return E_POINTER;
  const MemberDesc *member = info.find(id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  bool isPut = false;
  HRESULT hr = resolveHalf(*member, flags, &isPut);
  if (failed(hr)) return hr;

  std::vector<ParamDesc> declared = member->params;
  if (isPut) declared.push_back(member->putValue);
  const DispParams none;
  const DispParams &given = params ? *params : none;
  if (given.argCount > 0 && !given.args) return E_INVALIDARG;
  std::vector<int> source;
  hr = mapArguments(given, declared.size(), isPut, &source);
  if (failed(hr)) return hr;

  call->member = member;
  call->isPut = isPut;
  call->args.assign(declared.size(), Variant());
  call->sourceIndex = source;
  for (size_t i = 0; i < declared.size(); ++i) {
    const ParamDesc &param = declared[i];
    const int at = source[i];
    // An absent argument, or one marked missing, takes the parameter's default when the parameter
    // is optional.
    const bool leftOut = at < 0 || given.args[at].value().isMissing();
    if (leftOut) {
      if (!param.optional) {
        if (at < 0) return DISP_E_BADPARAMCOUNT;
        if (argErr) *argErr = static_cast<unsigned>(at);
        return DISP_E_PARAMNOTOPTIONAL;
      }
      // Defaulted slots get source -1, so they are never written back to the caller.
      call->sourceIndex[i] = -1;
      hr = changeType(param.defaultValue, param.type, &call->args[i]);
    } else {
      hr = changeType(given.args[at], param.type, &call->args[i]);
    }
    if (failed(hr)) {
      if (argErr && at >= 0) *argErr = static_cast<unsigned>(at);
      return hr;
    }
  }
  return S_OK;
}

HRESULT invokeFromTable(const TypeInfo &info, DispId id, InvokeFlags flags, DispParams *params,
                        Variant *result, ExcepInfo *excepInfo, unsigned *argErr,
                        const MemberCall &run) {
  PreparedCall call;
  HRESULT hr = prepareCall(info, id, flags, params, &call, argErr);
  if (failed(hr)) return hr;
  Variant value;
  hr = run(call, &value);
  // A failing member is reported as DISP_E_EXCEPTION, with its HRESULT in scode.
  if (failed(hr)) {
    if (excepInfo) {
      excepInfo->code = 0;
      excepInfo->source = info.name;
      excepInfo->description = call.member->name;
      excepInfo->scode = hr;
    }
    return DISP_E_EXCEPTION;
  }
  std::vector<ParamDesc> declared = call.member->params;
  if (call.isPut) declared.push_back(call.member->putValue);
  for (size_t i = 0; i < declared.size(); ++i) {
    const int at = call.sourceIndex[i];
    // Only out parameters that came from the caller's by-reference arguments are written back.
    if (declared[i].out && at >= 0 && params->args[at].isByRef()) {
      params->args[at].assignThrough(call.args[i]);
    }
  }
  // A put yields an empty result.
  if (result) *result = call.isPut ? Variant() : value;
  return hr;
}

}  // namespace varelune::com
