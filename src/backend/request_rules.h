#pragma once
// The forwarder's rules that need no login state: which paths are lifecycle paths in any spelling,
// the limits of a request, its method, the sign-in rules and the device fields of the sign-in
// bodies. None of them touches anything but the request's own body.

#include "secure_store/device_identity.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::backend {

// The path of an API address without its query, compared with the account-lifecycle paths after
// the folding a service may apply (letter case, repeated and trailing "/"), so that no other
// spelling of a lifecycle endpoint passes as an ordinary request.
bool names_lifecycle_endpoint(std::string_view path);

struct RequestLimits {
  std::size_t max_body;
  // Nothing: the client's own total limit (30 seconds).
  std::optional<std::chrono::milliseconds> total;
};

inline constexpr std::size_t max_request_body = 100'000;
inline constexpr std::size_t max_screenshot_body = 5'593'432;
inline constexpr std::chrono::seconds screenshot_time_limit{80};
inline constexpr std::size_t max_reply_body = 8'388'608;

// The screenshot limits for exactly POST "/api/screenshots", the ordinary ones for anything else.
RequestLimits request_limits(std::string_view method, std::string_view path);

// Exactly "POST", or exactly "GET" without a body.
bool method_allowed(std::string_view method, const std::optional<nlohmann::json>& body);

// 1 to 128 Unicode scalar values.
bool password_length_ok(const std::string* password);

// The checks of a POST "/api/login" body, in order; failure: the message to show.
std::expected<void, std::string> check_login_body(const std::optional<nlohmann::json>& body);

// POST to "/api/login", "/api/credentials", "/api/sms/challenges" or "/api/sms/password/reset".
bool is_sign_in_request(std::string_view method, std::string_view path);

// Puts the installation's "deviceId" (and, but for "/api/credentials", "platform") into a sign-in
// body, replacing what the page sent under those names. Refuses without a device identity or
// when the body is not an object.
std::expected<void, std::string> add_device_fields(std::optional<nlohmann::json>& body, std::string_view path,
                                                   const std::optional<secure_store::DeviceIdentity>& device);

// The compact form sent to the service: object keys in byte order, minimal escaping.
// Failure: "请求格式无效".
std::expected<common::SecretText, std::string> serialize_request_body(const nlohmann::json& body);

}  // namespace corvala::backend
