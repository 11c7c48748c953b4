#include "export/location.h"

#include <memory>
#include <string_view>

#include <curl/curl.h>

namespace corvala::exports {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using OwnedText = std::unique_ptr<char, TextDeleter>;

OwnedText url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return nullptr;
  return OwnedText(text);
}

std::unique_ptr<CURLU, UrlDeleter> parse_url(const std::string& text, unsigned flags) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) return nullptr;
  return url;
}

}  // namespace

std::optional<std::filesystem::path> location_to_path(const std::string& location) {
  if (location.starts_with('/')) return std::filesystem::path(location);

  const auto url = parse_url(location, 0);
  if (!url) return std::nullopt;
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (!scheme || std::string_view(scheme.get()) != "file") return std::nullopt;
  // The URL parser already refuses a file URL naming another host, and an escaped NUL in the path.
  const auto path = url_part(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
  if (!path) return std::nullopt;
  return std::filesystem::path(path.get());
}

bool is_absolute_url(const std::string& text) { return parse_url(text, CURLU_NON_SUPPORT_SCHEME) != nullptr; }

}  // namespace corvala::exports
