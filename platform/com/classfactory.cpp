/*
 * Implements a class factory whose objects come from a Maker callback, plus the unload test for an
 * in-process server library. References are counted in refs_, and the factory deletes itself when
 * the count reaches zero.
 */
#include "platform/com/classfactory.h"

namespace varelune::com {

ComPtr<ClassFactory> ClassFactory::create(Maker make) {
  return ComPtr<ClassFactory>::adopt(new ClassFactory(std::move(make)));
}

HRESULT ClassFactory::QueryInterface(const IID &iid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IUnknown::iid || iid == IClassFactory::iid) {
    *object = static_cast<IClassFactory *>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::uint32_t ClassFactory::Release() {
  const std::uint32_t left = refs_.release();
  if (left == 0) delete this;
  return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown *outer, const IID &iid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown *made = make_ ? make_() : nullptr;
  if (!made) return E_OUTOFMEMORY;
  // The new object arrives with one reference; QueryInterface adds the caller's and Release drops
  // the maker's, so a failed query frees the object.
  const HRESULT hr = made->QueryInterface(iid, object);
  made->Release();
  return hr;
}

HRESULT ClassFactory::LockServer(bool lock) {
  lockServer(lock);
  return S_OK;
}

HRESULT canUnloadNow() {
  return liveObjectCount() == 0 && serverLockCount() == 0 ? S_OK : S_FALSE;
}

}  // namespace varelune::com
