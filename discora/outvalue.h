#pragma once

#include <utility>

#include "platform/com/hresult.h"

namespace varelune::discora {

// Hands a member's result to the caller's out parameter.
template <class T>
com::HRESULT give(T *out, T value) {
  if (!out) return com::E_POINTER;
  *out = std::move(value);
  return com::S_OK;
}

}  // namespace varelune::discora
