/*
 * Extracts the login cookie from a reply's raw header lines. Each line is narrowed to a Set-Cookie
 * field, split into name, value and attributes, and judged further only if it carries the session
 * name. Lines dropped before that point are merely skipped, while a session cookie that breaks a
 * rule ends the whole read with an error text for the caller.
 */
#include "backend/session_cookie.h"

#include "common/ascii_text.h"
#include "common/tokens.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace corvala::backend {
namespace {

using common::equals_ignoring_ascii_case;
using common::trim_spaces_and_tabs;

constexpr const char* no_valid_login_state = "服务未返回有效的安全登录状态";
constexpr const char* login_state_expired = "登录状态已经失效，请重新登录";

bool is_visible_ascii_or_tab(std::string_view text) {
  // Bytes from 128 up fail either way: as negative numbers where char is signed, as values above
  // 126 where it is not.
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

// A cookie as the usual Set-Cookie parsing reads it: name and value, then attributes whose names
// match without regard to case; a repeated attribute counts by its last occurrence.
struct ParsedCookie {
  std::string name;
  common::SecretText value;
  std::optional<std::string> path;
  bool has_domain = false;  // a Domain attribute with a non-empty value
  bool http_only = false;
  bool secure = false;
  std::optional<std::int64_t> max_age;  // negative counts as zero; huge values saturate
};

// Max-Age: an optional "-" and digits, nothing else; anything else is ignored as an attribute.
std::optional<std::int64_t> parse_max_age(std::string_view text) {
  // "-5" gives 0, while "-" alone leaves no digits and is ignored like "+5" or "5s".
  bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || !std::ranges::all_of(digits, common::is_ascii_digit)) {
    return std::nullopt;
  }
  if (negative) return 0;
  std::int64_t value = 0;
  for (char c : digits) {
    // Tested before multiplying, since signed overflow is undefined. With value 922337203685477580
    // the digit 7 still fits and gives exactly the maximum, while 8 lowers the bound to
    // 922337203685477579 and saturates.
    if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) {
      return std::numeric_limits<std::int64_t>::max();
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<ParsedCookie> parse_set_cookie(std::string_view field) {
  const std::size_t pair_end = field.find(';');
  // Without a ";" the whole field is the pair. Only the first "=" divides it, so "a=b=c" has the
  // value "b=c".
  const std::string_view pair = field.substr(0, pair_end);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  ParsedCookie cookie;
  cookie.name = std::string(trim_spaces_and_tabs(pair.substr(0, equals)));
  cookie.value = common::SecretText(trim_spaces_and_tabs(pair.substr(equals + 1)));
  if (cookie.name.empty()) return std::nullopt;

  std::string_view attributes = pair_end == std::string_view::npos ? std::string_view() : field.substr(pair_end + 1);
  while (!attributes.empty()) {
    const std::size_t end = attributes.find(';');
    const std::string_view attribute = attributes.substr(0, end);
    // Each pass cuts off one attribute, so the loop ends when nothing is left; an empty piece, as
    // in ";;", matches no name below.
    attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
    const std::size_t attribute_equals = attribute.find('=');
    const std::string_view name = trim_spaces_and_tabs(attribute.substr(0, attribute_equals));
    const std::string_view value = attribute_equals == std::string_view::npos
                                       ? std::string_view()
                                       : trim_spaces_and_tabs(attribute.substr(attribute_equals + 1));
    if (equals_ignoring_ascii_case(name, "Path")) {
      cookie.path = std::string(value);
    } else if (equals_ignoring_ascii_case(name, "Domain")) {
      if (!value.empty()) cookie.has_domain = true;
    } else if (equals_ignoring_ascii_case(name, "HttpOnly")) {
      cookie.http_only = true;
    } else if (equals_ignoring_ascii_case(name, "Secure")) {
      cookie.secure = true;
    } else if (equals_ignoring_ascii_case(name, "Max-Age")) {
      // An unreadable value leaves an earlier one standing: "Max-Age=60; Max-Age=x" keeps 60.
      if (auto seconds = parse_max_age(value)) cookie.max_age = seconds;
    }
  }
  return cookie;
}

}  // namespace

bool is_session_cookie_name(std::string_view name) { return name == session_cookie_name; }

std::expected<SessionCookie, std::string> read_session_cookie(const std::vector<common::SecretText>& header_lines) {
  std::optional<SessionCookie> accepted;
  for (const common::SecretText& held : header_lines) {
    const std::string_view line = held.view();
    const std::size_t colon = line.find(':');
    // A status line such as "HTTP/1.1 200 OK" has no colon and is passed over here.
    if (colon == std::string_view::npos ||
        !equals_ignoring_ascii_case(trim_spaces_and_tabs(line.substr(0, colon)), "Set-Cookie")) {
      continue;
    }
    const std::string_view field = trim_spaces_and_tabs(line.substr(colon + 1));
    if (!is_visible_ascii_or_tab(field)) continue;
    auto cookie = parse_set_cookie(field);
    if (!cookie || !is_session_cookie_name(cookie->name)) continue;

    // The loop runs on after accepting a cookie so that a second one is noticed, even an identical
    // copy.
    if (accepted) return std::unexpected(no_valid_login_state);
    // A missing Path is an empty optional, which differs from "/" and so refuses too.
    if (cookie->path != "/" || cookie->has_domain || !cookie->http_only || !cookie->secure ||
        !common::is_valid_token_text(cookie->value.view())) {
      return std::unexpected(no_valid_login_state);
    }
    // Zero and negative ages both arrive as 0 or less; the cast to unsigned below relies on this
    // test.
    if (!cookie->max_age || *cookie->max_age <= 0) return std::unexpected(login_state_expired);
    accepted =
        SessionCookie{std::move(cookie->name), std::move(cookie->value), static_cast<std::uint64_t>(*cookie->max_age)};
  }
  if (!accepted) return std::unexpected(no_valid_login_state);
  return std::move(*accepted);
}

}  // namespace corvala::backend
