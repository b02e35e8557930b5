/*
 * Keeps the sinks connected to one outgoing interface of a container object and calls them. Advise
 * stores each sink under a fresh cookie, and Unadvise and disconnectAll drop sinks. fireEvent and
 * notifyPropertyChanged call every sink through a counted copy from sinks(), so a sink may
 * disconnect while it is being called.
 */
#include "platform/com/connectionpoint.h"

#include <algorithm>

#include "platform/com/dispatchcall.h"

namespace varelune::com {

ConnectionPoint::ConnectionPoint(IUnknown &container, const IID &sinkIid)
    : container_(container), sinkIid_(sinkIid) {}

ConnectionPoint::~ConnectionPoint() {
  disconnectAll();
}

HRESULT ConnectionPoint::QueryInterface(const IID &iid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IUnknown::iid || iid == IConnectionPoint::iid) {
    *object = static_cast<IConnectionPoint *>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID *iid) {
  if (!iid) return E_POINTER;
  *iid = sinkIid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer **container) {
  if (!container) return E_POINTER;
  return container_.QueryInterface(IConnectionPointContainer::iid,
                                   reinterpret_cast<void **>(container));
}

HRESULT ConnectionPoint::Advise(IUnknown *sink, std::uint32_t *cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  void *typed = nullptr;
  // QueryInterface returns the sink's pointer for sinkIid_ with a reference the ComPtr adopts;
  // cookies start at 1 and rise, and 0 stays in *cookie on failure.
  if (failed(sink->QueryInterface(sinkIid_, &typed)) || !typed) return CONNECT_E_CANNOTCONNECT;
  // Every interface begins with IUnknown, so its pointer is one.
  sinks_.push_back({nextCookie_, ComPtr<IUnknown>::adopt(static_cast<IUnknown *>(typed))});
  *cookie = nextCookie_++;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) {
  const auto found = std::find_if(sinks_.begin(), sinks_.end(),
                                  [cookie](const Connection &c) { return c.cookie == cookie; });
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  ComPtr<IUnknown> sink = std::move(found->sink);
  sinks_.erase(found);
  return S_OK;  // the sink is released here, after the list is consistent
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::sinks() const {
  std::vector<ComPtr<IUnknown>> copy;
  copy.reserve(sinks_.size());
  for (const Connection &c : sinks_) copy.push_back(c.sink);
  return copy;
}

void ConnectionPoint::disconnectAll() {
  std::vector<Connection> old;
  // Swapping empties sinks_ before any sink is released, so a release that reenters sees no
  // connections.
  old.swap(sinks_);
}

int fireEvent(const ConnectionPoint &point, DispId id, const std::vector<Variant> &args) {
  int reached = 0;
  for (const ComPtr<IUnknown> &sink : point.sinks()) {
    // The cast holds only when sinkIid_ is a dispatch interface, since each stored pointer is the
    // one QueryInterface gave for it.
    auto *dispatch = static_cast<IDispatch *>(sink.get());
    // Counts only the sinks whose Invoke succeeded.
    if (succeeded(invoke(dispatch, id, DISPATCH_METHOD, args).hr)) ++reached;
  }
  return reached;
}

void notifyPropertyChanged(const ConnectionPoint &point, DispId property) {
  for (const ComPtr<IUnknown> &sink : point.sinks()) {
    static_cast<IPropertyNotifySink *>(sink.get())->OnChanged(property);
  }
}

}  // namespace varelune::com
