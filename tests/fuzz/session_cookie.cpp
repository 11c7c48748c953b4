// The Set-Cookie capture of a sign-in reply. Input: header lines separated by line feeds. An accepted
// cookie has the session cookie's name, a session token and a lifetime above zero.

#include <vector>

#include "backend/session_cookie.h"
#include "common/tokens.h"
#include "fuzz_support.h"

using namespace corvala::backend;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<corvala::common::SecretText> lines;
  std::string_view rest = corvala::fuzz::text_of(data, size);
  while (!rest.empty()) {
    auto [line, after] = corvala::fuzz::split_at(rest, '\n');
    lines.emplace_back(line);
    if (line.size() == rest.size()) break;
    rest = after;
  }
  auto cookie = read_session_cookie(lines);
  if (!cookie) return 0;
  require(is_session_cookie_name(cookie->name), "a cookie of another name was taken");
  require(corvala::common::is_valid_token_text(cookie->token.view()), "a cookie with an invalid token was taken");
  require(cookie->max_age > 0, "a cookie without a lifetime was taken");
  return 0;
}
