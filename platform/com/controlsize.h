#pragma once

#include <cstdint>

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

// What a control shows on its host's form: the host gives a buffer of the
// control's extent (32-bit ARGB pixels, row by row, no padding) and the
// control draws itself into it. E_INVALIDARG for any other size.
struct IControlPicture : IUnknown {
  static constexpr IID iid =
      makeGuid(0x2f6d8a53, 0x41c7, 0x4e0b, 0x9d, 0x3a, 0x6b, 0x15, 0xc2, 0x7e, 0x84, 0x90);
  virtual HRESULT DrawPicture(std::uint32_t *pixels, int width, int height) = 0;
};

}  // namespace varelune::com
