#pragma once
// Settles a stored account deletion whose outcome never reached the machine, without sending it again:
// the service says whether it applied the request, and closes it if it never arrived.

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"

namespace corvala::lifecycle {

inline constexpr const char* kind_invalid_text = "申请类型无效。";
inline constexpr const char* request_outcome_path = "/api/lifecycle/request-outcome";

// What the service answered to the outcome query of the deletion `request_id`.
struct RequestOutcome {
  // The deletion status, sanitised, when the service applied the request; nothing when it closed the
  // request without applying it.
  std::optional<nlohmann::json> applied;
};

// The outcome query's reply read after normalising; failure: the reply to answer instead (the service's
// normalised error, OUTCOME_UNKNOWN for any other state or kind or an invalid status).
std::expected<RequestOutcome, backend::NativeResponse> read_request_outcome(const backend::NativeResponse& reply,
                                                                            std::string_view kind,
                                                                            std::string_view request_id);

// The work of native_resolve_unknown once the arguments, the window and the managed state were checked.
backend::NativeResponse native_resolve_unknown(const LifecycleContext& context, std::string_view kind);

}  // namespace corvala::lifecycle
