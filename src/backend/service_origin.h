#pragma once
// The one service address: a fixed https origin with the path "/", and the rule that turns an
// API path from the interface into a request address under it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::backend {

// A service address that passed `parse_service_base_url`.
struct ServiceBaseUrl {
  std::string host;                   // as the URL parser normalises it (lower case, IDNA)
  std::optional<std::uint16_t> port;  // only when the address names a port other than 443

  // "https://" host [":" port] "/"
  std::string base_address() const;
  // "https://" host [":" port]; the Origin header of every request and an input of the scopes.
  std::string origin() const;
  bool operator==(const ServiceBaseUrl&) const = default;
};

// A request address built by `validate_api_path`.
struct RequestUrl {
  std::string url;   // absolute, query included
  std::string path;  // the path alone, without the query
};

// The address compiled into this build: "https://" + the service host + "/".
std::string configured_service_address();

// "服务地址未配置或无效" when the text is not an absolute URL; "服务必须配置为固定 HTTPS 地址"
// unless it is https with no user name or password, the path "/", no query and no fragment.
std::expected<ServiceBaseUrl, std::string> parse_service_base_url(std::string_view address);

// "/api/" followed by at least one of "-", "/", digits and ASCII letters, an optional query of
// any characters, and no "#" or "\" anywhere; joined to the base. Failure: "接口地址无效".
std::expected<RequestUrl, std::string> validate_api_path(const ServiceBaseUrl& base, std::string_view path);

}  // namespace corvala::backend
