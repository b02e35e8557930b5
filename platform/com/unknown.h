#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace varelune::com {

// The root of every interface. Interfaces are abstract structs whose vtable
// order is their contract; objects are destroyed through Release only.
struct IUnknown {
  static constexpr IID iid =
      makeGuid(0x08a97e69, 0x6fb3, 0x4d1d, 0x98, 0x24, 0x70, 0x1c, 0xa9, 0x25, 0x88, 0x64);
  virtual HRESULT QueryInterface(const IID &iid, void **object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Owns one reference to an interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr &other) : pointer_(other.pointer_) { addRef(); }
  ComPtr(ComPtr &&other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ~ComPtr() { reset(); }
  ComPtr &operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }

  // Takes over a reference the caller already holds.
  static ComPtr adopt(T *pointer) {
    ComPtr result;
    result.pointer_ = pointer;
    return result;
  }
  // Adds a reference of its own.
  static ComPtr share(T *pointer) {
    ComPtr result = adopt(pointer);
    result.addRef();
    return result;
  }

  T *get() const { return pointer_; }
  T *operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  void reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  T *detach() { return std::exchange(pointer_, nullptr); }
  // For out parameters: releases what is held and hands out the slot.
  T **put() {
    reset();
    return &pointer_;
  }
  void **putVoid() { return reinterpret_cast<void **>(put()); }

  // QueryInterface for another interface; empty when the object has none.
  template <class U>
  ComPtr<U> as() const {
    ComPtr<U> result;
    if (pointer_) pointer_->QueryInterface(U::iid, result.putVoid());
    return result;
  }

 private:
  void addRef() {
    if (pointer_) pointer_->AddRef();
  }
  T *pointer_ = nullptr;
};

// Counts the objects and server locks of the binary it is linked into, for
// DllCanUnloadNow. Each shared library has its own count (hidden symbols).
long liveObjectCount();
long serverLockCount();
void lockServer(bool lock);

// A member of every object: the object counts while it exists.
class ObjectCounter {
 public:
  ObjectCounter();
  ~ObjectCounter();
  ObjectCounter(const ObjectCounter &) = delete;
  ObjectCounter &operator=(const ObjectCounter &) = delete;
};

// The reference count of one object, starting at one for its creator.
class RefCount {
 public:
  std::uint32_t add() { return ++count_; }
  std::uint32_t release() { return --count_; }

 private:
  std::atomic<std::uint32_t> count_{1};
};

}  // namespace varelune::com
