#pragma once

#include <functional>

#include "platform/com/unknown.h"

namespace varelune::com {

struct IClassFactory : IUnknown {
  static constexpr IID iid =
      makeGuid(0xf3d0d3ce, 0x1eb1, 0x41dc, 0x94, 0xc4, 0x42, 0x91, 0x09, 0x8a, 0x6f, 0xf2);
  virtual HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;
};

// A factory whose objects come from `make`: a new object holding one
// reference, or nullptr. Aggregation is not offered.
class ClassFactory final : public IClassFactory {
 public:
  using Maker = std::function<IUnknown *()>;
  static ComPtr<ClassFactory> create(Maker make);

  HRESULT QueryInterface(const IID &iid, void **object) override;
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override;
  HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **object) override;
  HRESULT LockServer(bool lock) override;

 private:
  explicit ClassFactory(Maker make) : make_(std::move(make)) {}
  ~ClassFactory() = default;
  RefCount refs_;
  ObjectCounter counted_;
  Maker make_;
};

// The entry points of an in-process server library, with C linkage.
using DllGetClassObjectFunction = HRESULT (*)(const CLSID *clsid, const IID *iid, void **object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();

// What an in-process server answers to DllCanUnloadNow: S_OK when neither an
// object nor a server lock of the library is alive.
HRESULT canUnloadNow();

}  // namespace varelune::com
