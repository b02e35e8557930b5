#pragma once

#include <functional>
#include <vector>

#include "platform/com/connectionpoint.h"

namespace varelune::com {

// A host's receiver of a dispatch event interface: every event call is
// handed to `handler` with its arguments in their natural order.
class DispatchSink final : public IDispatch {
 public:
  using Handler = std::function<void(DispId id, const std::vector<Variant> &args)>;
  static ComPtr<DispatchSink> create(const IID &eventIid, Handler handler);

  HRESULT QueryInterface(const IID &iid, void **object) override;
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override;
  HRESULT GetTypeInfoCount(unsigned *count) override;
  HRESULT GetTypeInfo(const TypeInfo **info) override;
  HRESULT GetIDsOfNames(const QString *names, unsigned count, DispId *ids) override;
  HRESULT Invoke(DispId member, InvokeFlags flags, DispParams *params, Variant *result,
                 ExcepInfo *excepInfo, unsigned *argErr) override;

 private:
  DispatchSink(const IID &eventIid, Handler handler)
      : eventIid_(eventIid), handler_(std::move(handler)) {}
  ~DispatchSink() = default;
  RefCount refs_;
  IID eventIid_;
  Handler handler_;
};

// A host's receiver of property-change notices.
class PropertyNotifySink final : public IPropertyNotifySink {
 public:
  using Handler = std::function<void(DispId property)>;
  static ComPtr<PropertyNotifySink> create(Handler onChanged);

  HRESULT QueryInterface(const IID &iid, void **object) override;
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override;
  HRESULT OnChanged(DispId property) override;
  HRESULT OnRequestEdit(DispId property) override;

 private:
  explicit PropertyNotifySink(Handler handler) : handler_(std::move(handler)) {}
  ~PropertyNotifySink() = default;
  RefCount refs_;
  Handler handler_;
};

// Connects a sink to the connection point of `iid` on `object`; 0 when the
// object has no such point or refuses the sink.
std::uint32_t connectSink(IUnknown *object, const IID &iid, IUnknown *sink);
void disconnectSink(IUnknown *object, const IID &iid, std::uint32_t cookie);

}  // namespace varelune::com
