#pragma once
// How the account-lifecycle commands read service replies: fail closed, keep only known fields.

#include "backend/native_response.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace corvala::backend {

// A 2xx reply with a JSON body gives the parsed value. Any other reply becomes the reply to
// answer: OUTCOME_UNKNOWN when the body is not JSON (an empty one included), else the service's
// status with only "code" (at most 64 of "A"-"Z" and "_"), "details" (its "requestId",
// "retryAt" and "requiredVersion" numbers or strings), "error" (at most 1,024 bytes, else a fixed
// text) and "outcomeUnknown" (true, from status 500 on).
std::expected<nlohmann::json, NativeResponse> normalize_service_reply(const NativeResponse& reply);

// The eight fields of a deletion status, checked in order and copied; the first that fails, or a
// "requestId" other than `request_id`, gives the OUTCOME_UNKNOWN reply.
std::expected<nlohmann::json, NativeResponse> sanitize_deletion_status(const nlohmann::json& status,
                                                                       std::string_view request_id);

// One of the eight account-lifecycle paths, compared whole.
bool is_lifecycle_path(std::string_view path);

}  // namespace corvala::backend
