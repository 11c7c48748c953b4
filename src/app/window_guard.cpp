/*
 * Decides whether a window is the trusted one, from its label and the scheme of its current
 * address. ensure_trusted_window asks the window for the address and passes it to url_scheme,
 * which cleans the text, reads the scheme in lower case and, for some schemes, requires a host. An
 * address that yields no scheme gets one error text; a readable one with the wrong label or scheme
 * gets another.
 */
#include "app/window_guard.h"

namespace corvala::app {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Schemes whose URLs must carry a host.
bool needs_host(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// URL parsers drop leading and trailing C0 controls and spaces, and every tab and line break.
std::string clean_address(std::string_view address) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
  // trimmed as controls.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!address.empty() && is_c0_or_space(address.front())) address.remove_prefix(1);
  while (!address.empty() && is_c0_or_space(address.back())) address.remove_suffix(1);
  std::string cleaned;
  for (char c : address) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
  }
  return cleaned;
}

// What follows "scheme:" in a URL that must carry a host: slashes, then the authority.
bool has_host(std::string_view rest) {
  // Any number of slashes, even none, may precede the authority. For "//user@:80/x" it is
  // "user@:80"; after the last @ remains ":80", whose host part is empty, so the result is false.
  const std::size_t start = rest.find_first_not_of("/\\");
  if (start == std::string_view::npos) return false;
  std::string_view authority = rest.substr(start, rest.find_first_of("/\\?#", start) - start);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed IPv6 host has colons of its own, so it is cut after "]"; without one, npos + 1
  // wraps to 0 and the host is empty.
  const std::string_view host =
      authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1) : authority.substr(0, authority.find(':'));
  return !host.empty();
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view address) {
  const std::string cleaned = clean_address(address);
  if (cleaned.empty() || !is_ascii_alpha(cleaned.front())) return std::nullopt;
  std::string scheme;
  std::size_t i = 0;
  for (; i < cleaned.size() && cleaned[i] != ':'; ++i) {
    char c = cleaned[i];
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme.push_back(to_lower(c));
  }
  if (i == cleaned.size()) return std::nullopt;
  if (needs_host(scheme) && !has_host(std::string_view(cleaned).substr(i + 1))) return std::nullopt;
  return scheme;
}

// An address without a readable scheme gives false, as an empty optional never equals a value.
bool is_application_address(std::string_view address) { return url_scheme(address) == application_scheme; }

std::expected<void, std::string> ensure_trusted_window(const WindowHandle& window) {
  const std::optional<std::string> address = window.current_address ? window.current_address() : std::nullopt;
  if (!address) return std::unexpected(std::string(window_origin_invalid_text));
  const std::optional<std::string> scheme = url_scheme(*address);
  if (!scheme) return std::unexpected(std::string(window_origin_invalid_text));
  if (window.label != trusted_window_label || *scheme != application_scheme) {
    return std::unexpected(std::string(window_not_trusted_text));
  }
  return {};
}

}  // namespace corvala::app
