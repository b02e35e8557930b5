#pragma once

#include "platform/com/dispatch.h"

namespace varelune::discora {

// The type library of the control: every member of the dual interface
// "_Discora" in vtable order with its dispatch id, kind, parameters and
// result, and the event interface "__Discora". Invoke coerces by these rows.
const com::TypeInfo &discoraTypeInfo();
const com::TypeInfo &discoraEventTypeInfo();

}  // namespace varelune::discora
