/*
 * Owns a libcurl URL handle and copies its parts out as strings.
 */
#include "common/url_parser.h"

namespace corvala::common {

void ParsedUrl::HandleDeleter::operator()(CURLU* handle) const { curl_url_cleanup(handle); }

std::optional<ParsedUrl> ParsedUrl::parse(const std::string& text, unsigned flags) {
  std::unique_ptr<CURLU, HandleDeleter> handle(curl_url());
  // The handle already has its owner here, so a refused text frees it too.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) return std::nullopt;
  return ParsedUrl(std::move(handle));
}

std::optional<std::string> ParsedUrl::part(CURLUPart which, unsigned flags) const {
  char* value = nullptr;
  if (curl_url_get(handle_.get(), which, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  // Copied first, because libcurl's string must be given back with curl_free.
  std::string text(value);
  curl_free(value);
  return text;
}

}  // namespace corvala::common
