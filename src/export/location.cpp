#include "export/location.h"

#include "common/url_parser.h"

namespace corvala::exports {

using common::ParsedUrl;

std::optional<std::filesystem::path> location_to_path(const std::string& location) {
  if (location.starts_with('/')) return std::filesystem::path(location);

  const auto url = ParsedUrl::parse(location);
  if (!url || url->part(CURLUPART_SCHEME) != "file") return std::nullopt;
  // The URL parser already refuses a file URL naming another host, and an escaped NUL in the path.
  const auto path = url->part(CURLUPART_PATH, CURLU_URLDECODE);
  if (!path) return std::nullopt;
  return std::filesystem::path(*path);
}

bool is_absolute_url(const std::string& text) { return ParsedUrl::parse(text, CURLU_NON_SUPPORT_SCHEME).has_value(); }

}  // namespace corvala::exports
