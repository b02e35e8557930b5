#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/dispatch.h"

namespace varelune::com {

struct IConnectionPointContainer;

// One outgoing interface of an object; hosts connect their sinks to it.
struct IConnectionPoint : IUnknown {
  static constexpr IID iid =
      makeGuid(0x41c8b27f, 0x39e2, 0x4166, 0xbb, 0x0c, 0xd9, 0xf9, 0x71, 0xac, 0xd4, 0x4f);
  virtual HRESULT GetConnectionInterface(IID *iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) = 0;
  // The sink must answer QueryInterface for the connection's interface.
  virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid =
      makeGuid(0xe2d70692, 0xa133, 0x4daa, 0x8b, 0xb3, 0x05, 0x3b, 0x6c, 0xed, 0x73, 0x11);
  virtual HRESULT FindConnectionPoint(const IID &iid, IConnectionPoint **point) = 0;
};

// The host's side of property-change notification.
struct IPropertyNotifySink : IUnknown {
  static constexpr IID iid =
      makeGuid(0x652e34d2, 0xf371, 0x4c95, 0xbf, 0xd1, 0x71, 0x7a, 0x65, 0x5e, 0x90, 0x2f);
  virtual HRESULT OnChanged(DispId property) = 0;
  // S_OK allows the change, S_FALSE refuses it.
  virtual HRESULT OnRequestEdit(DispId property) = 0;
};

// A connection point that lives inside its container object: references
// are counted on the container.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IUnknown &container, const IID &sinkIid);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint &) = delete;
  ConnectionPoint &operator=(const ConnectionPoint &) = delete;

  HRESULT QueryInterface(const IID &iid, void **object) override;
  std::uint32_t AddRef() override { return container_.AddRef(); }
  std::uint32_t Release() override { return container_.Release(); }
  HRESULT GetConnectionInterface(IID *iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) override;
  HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;

  const IID &sinkIid() const { return sinkIid_; }
  size_t connectionCount() const { return sinks_.size(); }
  // The connected sinks, each holding a reference for the caller, so that a
  // sink that disconnects while it is called stays valid.
  std::vector<ComPtr<IUnknown>> sinks() const;
  // Releases every sink (when the container goes away).
  void disconnectAll();

 private:
  struct Connection {
    std::uint32_t cookie;
    ComPtr<IUnknown> sink;  // the sink's pointer for sinkIid_
  };
  IUnknown &container_;
  IID sinkIid_;
  std::uint32_t nextCookie_ = 1;
  std::vector<Connection> sinks_;
};

// Calls event `id` on every sink of a dispatch event interface, arguments in
// their natural order; returns how many sinks took the call.
int fireEvent(const ConnectionPoint &point, DispId id, const std::vector<Variant> &args);
// Tells every property sink that `property` changed.
void notifyPropertyChanged(const ConnectionPoint &point, DispId property);

}  // namespace varelune::com
