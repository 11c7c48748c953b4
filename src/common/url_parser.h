#pragma once
// libcurl's URL parser behind an owner that frees its handle: parse an address once, read its parts.
//
//   auto url = ParsedUrl::parse(text);
//   if (url && url->part(CURLUPART_SCHEME) == "https") ...

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <curl/curl.h>

namespace corvala::common {

class ParsedUrl {
 public:
  // The text parsed as an absolute URL with the given CURLU_* flags; nothing when libcurl refuses it.
  static std::optional<ParsedUrl> parse(const std::string& text, unsigned flags = 0);

  // One CURLUPART_* part read with the given CURLU_* flags; nothing when the URL lacks it or
  // libcurl cannot give it in that form.
  std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const;

 private:
  struct HandleDeleter {
    void operator()(CURLU* handle) const;
  };
  explicit ParsedUrl(std::unique_ptr<CURLU, HandleDeleter> handle) : handle_(std::move(handle)) {}

  std::unique_ptr<CURLU, HandleDeleter> handle_;
};

}  // namespace corvala::common
