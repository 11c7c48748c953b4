#include "backend/service_origin.h"

#include "build_settings.h"
#include "common/ascii_text.h"
#include "common/url_parser.h"
#include "common/url_text.h"

#include <algorithm>
#include <vector>

namespace corvala::backend {
namespace {

constexpr const char* address_invalid = "服务地址未配置或无效";
constexpr const char* address_not_fixed_https = "服务必须配置为固定 HTTPS 地址";
constexpr const char* api_path_invalid = "接口地址无效";

using common::is_ascii_digit;
using common::is_ascii_letter;
using common::is_c0_or_space;

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

bool is_single_dot(std::string_view segment) { return segment == "." || common::ascii_lowered(segment) == "%2e"; }

bool is_double_dot(std::string_view segment) {
  const std::string s = common::ascii_lowered(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// Whether the path of a special URL comes out as "/" once dot segments are resolved; the path
// text starts right after the host, so it is empty or begins with a slash.
bool path_resolves_to_root(std::string_view path) {
  std::string text(path.empty() ? std::string_view("/") : path);
  std::ranges::replace(text, '\\', '/');
  std::vector<std::string> segments;
  std::string buffer;
  const std::string_view rest = std::string_view(text).substr(1);
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    const bool at_end = i == rest.size();
    if (!at_end && rest[i] != '/') {
      buffer += rest[i];
      continue;
    }
    if (is_double_dot(buffer)) {
      if (!segments.empty()) segments.pop_back();
      if (at_end) segments.emplace_back();
    } else if (is_single_dot(buffer)) {
      if (at_end) segments.emplace_back();
    } else {
      segments.push_back(buffer);
    }
    buffer.clear();
  }
  return segments.size() == 1 && segments.front().empty();
}

struct Authority {
  std::string user;
  std::string password;
  std::string host;
  std::optional<std::uint16_t> port;
};

// Parses "[user[:password]@]host[:port]" of a special URL; nothing when the URL standard would
// refuse it (empty host, bad host characters, port out of range).
std::optional<Authority> parse_authority(std::string_view authority) {
  Authority result;
  std::string_view host_port = authority;
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view user_info = authority.substr(0, at);
    host_port = authority.substr(at + 1);
    auto colon = user_info.find(':');
    result.user = std::string(user_info.substr(0, colon));
    if (colon != std::string_view::npos) result.password = std::string(user_info.substr(colon + 1));
  }
  if (host_port.empty()) return std::nullopt;
  const auto url = common::ParsedUrl::parse("https://" + std::string(host_port) + "/");
  if (!url) return std::nullopt;
  auto host = url->part(CURLUPART_HOST);
  if (!host || host->empty()) return std::nullopt;
  // libcurl percent-decodes a host without reading the result as an IPv4 address ("4%2e0" gives "4.0",
  // which stands for 4.0.0.0): the decoded host is read again until it stays the same.
  for (int reread = 0;; ++reread) {
    const auto again = common::ParsedUrl::parse("https://" + *host + "/");
    auto normal = again ? again->part(CURLUPART_HOST) : std::nullopt;
    if (!normal || normal->empty()) return std::nullopt;
    if (*normal == *host) break;
    if (reread == 2) return std::nullopt;
    host = std::move(normal);
  }
  result.host = common::ascii_lowered(*host);
  if (auto port = url->part(CURLUPART_PORT)) {
    const unsigned long number = std::stoul(*port);
    if (number != 443) result.port = static_cast<std::uint16_t>(number);
  }
  return result;
}

// The query as the URL standard writes it for a special URL: bytes outside the printable ASCII
// range and " # < > ' are percent-encoded.
std::string encode_query(std::string_view query) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : query) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'') {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ServiceBaseUrl::origin() const {
  std::string text = "https://";
  text += host;
  if (port) {
    text += ':';
    text += std::to_string(*port);
  }
  return text;
}

std::string ServiceBaseUrl::base_address() const { return origin() + "/"; }

std::string configured_service_address() { return std::string("https://") + build::service_host + "/"; }

std::expected<ServiceBaseUrl, std::string> parse_service_base_url(std::string_view address) {
  const std::string input = common::url_input(address);
  const std::size_t scheme_end = common::scheme_length(input);
  if (scheme_end == 0) return std::unexpected(address_invalid);
  const std::string scheme = common::ascii_lowered(std::string_view(input).substr(0, scheme_end));
  // Other schemes parse as URLs of their own kind; they can only be refused as not https.
  if (!is_special_scheme(scheme) || scheme == "file") return std::unexpected(address_not_fixed_https);

  // A special URL ignores any run of slashes and backslashes before its host.
  std::string_view rest = std::string_view(input).substr(scheme_end + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  const std::size_t authority_end = rest.find_first_of("/\\?#");
  const std::string_view authority = rest.substr(0, authority_end);
  const std::string_view after_authority =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  auto parsed = parse_authority(authority);
  if (!parsed) return std::unexpected(address_invalid);

  if (scheme != "https") return std::unexpected(address_not_fixed_https);
  if (!parsed->user.empty() || !parsed->password.empty()) return std::unexpected(address_not_fixed_https);
  // In a special URL every "?" and "#" after the host starts a query or a fragment, empty or not.
  const std::size_t path_end = after_authority.find_first_of("?#");
  if (path_end != std::string_view::npos) return std::unexpected(address_not_fixed_https);
  if (!path_resolves_to_root(after_authority)) return std::unexpected(address_not_fixed_https);
  return ServiceBaseUrl{std::move(parsed->host), parsed->port};
}

std::expected<RequestUrl, std::string> validate_api_path(const ServiceBaseUrl& base, std::string_view path) {
  constexpr std::string_view prefix = "/api/";
  const std::size_t query_start = path.find('?');
  const std::string_view path_part = path.substr(0, query_start);
  if (!path_part.starts_with(prefix) || path_part.size() <= prefix.size()) return std::unexpected(api_path_invalid);
  const bool allowed = std::ranges::all_of(path_part.substr(prefix.size()), [](char c) {
    return c == '-' || c == '/' || is_ascii_digit(c) || is_ascii_letter(c);
  });
  if (!allowed) return std::unexpected(api_path_invalid);
  if (path.find_first_of("#\\") != std::string_view::npos) return std::unexpected(api_path_invalid);

  RequestUrl request{base.origin(), std::string(path_part)};
  request.url.append(path_part);
  if (query_start != std::string_view::npos) {
    // The path part is already in its final form; only the query goes through the URL
    // standard's clean-up and encoding. The query ends the text, so only its end is trimmed.
    std::string query = common::without_tabs_and_newlines(path.substr(query_start + 1));
    while (!query.empty() && is_c0_or_space(query.back())) query.pop_back();
    request.url.push_back('?');
    request.url.append(encode_query(query));
  }
  return request;
}

}  // namespace corvala::backend
