#pragma once
// The deletion status query: asks the service, with the stored receipt token and no login cookie, how
// far the recorded deletion has got; a valid answer confirms the deletion and runs the clean-up.

#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"

namespace corvala::lifecycle {

inline constexpr const char* deletion_status_path = "/api/account/deletion/status";

// The work of native_deletion_status once the window and the managed state were checked.
backend::NativeResponse native_deletion_status(const LifecycleContext& context);

}  // namespace corvala::lifecycle
