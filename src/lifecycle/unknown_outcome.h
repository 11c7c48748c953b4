#pragma once
// Settles a stored account deletion whose outcome never reached the machine, without sending it again:
// the service says whether it applied the request, and closes it if it never arrived.

#include <string_view>

#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"

namespace corvala::lifecycle {

inline constexpr const char* kind_invalid_text = "申请类型无效。";
inline constexpr const char* request_outcome_path = "/api/lifecycle/request-outcome";

// The work of native_resolve_unknown once the arguments, the window and the managed state were checked.
backend::NativeResponse native_resolve_unknown(const LifecycleContext& context, std::string_view kind);

}  // namespace corvala::lifecycle
