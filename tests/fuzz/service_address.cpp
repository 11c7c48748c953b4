// The service origin and API path validators. Input: an address, a line feed, an API path. An accepted
// address is https with the path "/" and its base address reads back as itself; an accepted path gives an
// address under the base that starts with "/api/" and carries no fragment or backslash.

#include "backend/service_origin.h"
#include "fuzz_support.h"

using namespace corvala::backend;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [address, path] = corvala::fuzz::split_at(corvala::fuzz::text_of(data, size), '\n');

  if (auto base = parse_service_base_url(address)) {
    const std::string base_address = base->base_address();
    require(base_address.starts_with("https://") && base_address.ends_with("/"), "a base address of another form");
    require(base_address == base->origin() + "/", "the origin and base address disagree");
    auto again = parse_service_base_url(base_address);
    require(again && *again == *base, "a base address does not read back as itself");
  }

  static const ServiceBaseUrl fixed = *parse_service_base_url("https://api.example.test/");
  if (auto request = validate_api_path(fixed, path)) {
    require(request->url.starts_with("https://api.example.test/api/"), "a request address leaves the service");
    require(request->path.starts_with("/api/"), "a request path outside /api/");
    require(request->url.find_first_of("#\\") == std::string::npos, "a request address with # or \\");
  }
  return 0;
}
