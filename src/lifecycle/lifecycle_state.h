#pragma once
// The lifecycle state the interface reads first at start-up: retries a clean-up still due and
// recomputes the lifecycle hold on the way.

#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"

namespace corvala::lifecycle {

// The work of native_lifecycle_state once the window and the managed state were checked: 200 with the
// LifecycleState object (keys sorted), or 503 NATIVE_STORAGE_UNAVAILABLE.
backend::NativeResponse native_lifecycle_state(const LifecycleContext& context);

}  // namespace corvala::lifecycle
