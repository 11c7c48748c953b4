#pragma once
// The service's session cookie and how it is taken from the Set-Cookie fields of a sign-in reply.

#include "common/secret_text.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvala::backend {

inline constexpr std::string_view session_cookie_name = "__Host-corvala_session";

// Login states last at most one day.
inline constexpr std::uint64_t max_login_seconds = 86'400;

// Exactly "__Host-corvala_session": case-sensitive, no trimming.
bool is_session_cookie_name(std::string_view name);

struct SessionCookie {
  std::string name;
  common::SecretText token;
  std::uint64_t max_age = 0;  // seconds, greater than zero
};

// Picks the one acceptable session cookie out of a reply's header lines ("Name: value"): fields
// with bytes other than visible ASCII and tab, and cookies of other names, are skipped; a second
// session cookie, a Path other than "/", a Domain, a missing HttpOnly or Secure or a token that
// is not a session token refuse with "服务未返回有效的安全登录状态"; a missing or non-positive
// Max-Age refuses with "登录状态已经失效，请重新登录".
std::expected<SessionCookie, std::string> read_session_cookie(const std::vector<common::SecretText>& header_lines);

}  // namespace corvala::backend
