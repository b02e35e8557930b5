/*
 * Implements two host-side COM event receivers and the helpers that attach them to an object's
 * connection point. A sink is made by create and passed to connectSink, which finds the connection
 * point for the event IID and advises it. disconnectSink later detaches it using the returned
 * cookie. A sink lives as long as its references: Release deletes it when the count reaches zero,
 * and incoming calls go to the stored handler.
 */
#include "platform/com/sinks.h"

namespace varelune::com {

ComPtr<DispatchSink> DispatchSink::create(const IID &eventIid, Handler handler) {
  // adopt rather than share: RefCount starts at one, so the creator's reference becomes the
  // returned pointer's and no extra AddRef is needed.
  return ComPtr<DispatchSink>::adopt(new DispatchSink(eventIid, std::move(handler)));
}

HRESULT DispatchSink::QueryInterface(const IID &iid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Answering for the event IID lets a connection point that asks for its own event interface
  // receive this IDispatch.
  if (iid == IUnknown::iid || iid == IDispatch::iid || iid == eventIid_) {
    *object = static_cast<IDispatch *>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::uint32_t DispatchSink::Release() {
  const std::uint32_t left = refs_.release();
  // The destructor is private, so reaching zero here is the only way the object is destroyed.
  if (left == 0) delete this;
  return left;
}

HRESULT DispatchSink::GetTypeInfoCount(unsigned *count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT DispatchSink::GetTypeInfo(const TypeInfo **info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT DispatchSink::GetIDsOfNames(const QString *, unsigned count, DispId *ids) {
  // Names are never resolved: every slot is set to DISPID_UNKNOWN, so callers must invoke by
  // dispatch id.
  for (unsigned i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchSink::Invoke(DispId member, InvokeFlags, DispParams *params, Variant *result,
                             ExcepInfo *, unsigned *) {
  std::vector<Variant> args;
  if (params && params->args) {
    // Arguments arrive last-first; walking down from argCount restores call order, e.g. with two
    // arguments args[1] becomes element 0. value() dereferences by-reference arguments.
    for (unsigned i = params->argCount; i > 0; --i) args.push_back(params->args[i - 1].value());
  }
  if (handler_) handler_(member, args);
  if (result) *result = Variant();
  return S_OK;
}

ComPtr<PropertyNotifySink> PropertyNotifySink::create(Handler onChanged) {
  return ComPtr<PropertyNotifySink>::adopt(new PropertyNotifySink(std::move(onChanged)));
}

HRESULT PropertyNotifySink::QueryInterface(const IID &iid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IUnknown::iid || iid == IPropertyNotifySink::iid) {
    *object = static_cast<IPropertyNotifySink *>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::uint32_t PropertyNotifySink::Release() {
  const std::uint32_t left = refs_.release();
  if (left == 0) delete this;
  return left;
}

HRESULT PropertyNotifySink::OnChanged(DispId property) {
  if (handler_) handler_(property);
  return S_OK;
}

HRESULT PropertyNotifySink::OnRequestEdit(DispId) {
  // Every edit request is allowed.
  return S_OK;
}

std::uint32_t connectSink(IUnknown *object, const IID &iid, IUnknown *sink) {
  if (!object || !sink) return 0;
  ComPtr<IConnectionPointContainer> container =
      ComPtr<IUnknown>::share(object).as<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  if (!container || failed(container->FindConnectionPoint(iid, point.put()))) return 0;
  std::uint32_t cookie = 0;
  // A zero cookie doubles as "not connected", which disconnectSink relies on to do nothing.
  if (failed(point->Advise(sink, &cookie))) return 0;
  return cookie;
}

void disconnectSink(IUnknown *object, const IID &iid, std::uint32_t cookie) {
  if (!object || cookie == 0) return;
  ComPtr<IConnectionPointContainer> container =
      ComPtr<IUnknown>::share(object).as<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  if (container && succeeded(container->FindConnectionPoint(iid, point.put()))) {
    point->Unadvise(cookie);
  }
}

}  // namespace varelune::com
