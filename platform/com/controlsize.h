#pragma once

#include "platform/com/unknown.h"

namespace varelune::com {

// How a host sizes a control it places on a form (pixels). A control may
// keep a size of its own: GetExtent tells the size it took.
struct IControlSize : IUnknown {
  static constexpr IID iid =
      makeGuid(0x513c17c1, 0xda3e, 0x4439, 0x86, 0xe6, 0xa9, 0x4a, 0x90, 0x70, 0x01, 0xbc);
  virtual HRESULT GetExtent(int *width, int *height) = 0;
  virtual HRESULT SetExtent(int width, int height) = 0;
};

}  // namespace varelune::com
