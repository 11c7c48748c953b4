/*
 * Works out an asset's content type in steps that stop at the first result. content_type_of tests
 * for .svg, then asks sniffed_type, whose empty result means that no signature was recognised and
 * hands over to type_of_extension. That last step falls back to text/html, so the result is not
 * empty. The functions keep no state between calls.
 */
#include "app/assets/content_type.h"

#include "common/ascii_text.h"

#include <array>
#include <utility>

namespace corvala::app {
namespace {

bool looks_like_html(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::size_t first = bytes.find_first_not_of(" \t\r\n\f");
  if (first == std::string_view::npos) return false;
  bytes.remove_prefix(first);
  return common::starts_with_ignoring_ascii_case(bytes, "<!doctype html") ||
         common::starts_with_ignoring_ascii_case(bytes, "<html");
}

std::string_view sniffed_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The sv literals keep NUL bytes: built from a plain char pointer, the icon signature would end
  // before its first byte and match any input.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> signatures{{
      {"\x89PNG\r\n\x1A\n"sv, "image/png"sv},
      {"\xFF\xD8\xFF"sv, "image/jpeg"sv},
      {"GIF87a"sv, "image/gif"sv},
      {"GIF89a"sv, "image/gif"sv},
      {"%PDF-"sv, "application/pdf"sv},
      {"wOFF"sv, "font/woff"sv},
      {"wOF2"sv, "font/woff2"sv},
      {"\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
      {"PK\x03\x04"sv, "application/zip"sv},
  }};
  for (const auto& [signature, type] : signatures) {
    if (bytes.starts_with(signature)) return type;
  }
  // RIFF is a container that other formats share, so bytes 8 to 11 must name WEBP; bytes 4 to 7
  // hold a size and are skipped.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  if (looks_like_html(bytes)) return "text/html";
  return {};
}

std::string_view type_of_extension(std::string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  // Case counts, so "CSS" is unknown; in "a.b/c" the extension is "b/c", also unknown, and both
  // become text/html.
  std::string_view extension = path.substr(dot + 1);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (const auto& [known, type] : types) {
    if (extension == known) return type;
  }
  return "text/html";
}

}  // namespace

std::string content_type_of(std::string_view path, std::string_view bytes) {
  if (path.ends_with(".svg")) return "image/svg+xml";
  std::string_view sniffed = sniffed_type(bytes);
  if (!sniffed.empty()) return std::string(sniffed);
  return std::string(type_of_extension(path));
}

}  // namespace corvala::app
