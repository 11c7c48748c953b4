#pragma once
// The cookie-less sender of the lifecycle queries: a POST to one of a fixed list of lifecycle
// paths, with a small body and a small reply that comes back buffered for the normaliser.

#include "backend/native_response.h"
#include "backend/service_client.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace corvala::backend {

inline constexpr std::size_t max_lifecycle_body = 4'096;
inline constexpr std::size_t max_lifecycle_reply = 16'384;

// The reply as {status, "application/json", body}, whatever content type the service named; the
// 403 lifecycle refusal for a path off the list (a query included); the companion policy's
// refusal while it applies. Transport, redirect and size problems are failure texts.
// Blocks for the network; takes no lock.
std::expected<NativeResponse, std::string> post_lifecycle_request(ServiceClient& client, std::string_view path,
                                                                  const nlohmann::json& body);

}  // namespace corvala::backend
