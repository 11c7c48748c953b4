/*
 * Judges a window by its label and by the scheme of its address. Both the router's origin test and
 * the guard that the dispatcher runs before a command's work rely on `url_scheme`, so they read an
 * address the same way.
 */
#include "app/commands/window_guard.h"

#include "common/ascii_text.h"
#include "common/url_text.h"

namespace corvala::app {
namespace {

// Schemes whose URLs must carry a host.
bool needs_host(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// What follows "scheme:" in a URL that must carry a host: slashes, then the authority.
bool has_host(std::string_view rest) {
  const std::size_t start = rest.find_first_not_of("/\\");
  if (start == std::string_view::npos) return false;
  // For "//user@host:80/x" the authority is "user@host:80"; dropping the part up to the last '@'
  // and cutting at ':' leaves "host".
  std::string_view authority = rest.substr(start, rest.find_first_of("/\\?#", start) - start);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed host keeps its colons: "[::1]:80" gives "[::1]". If ']' is missing, `npos + 1`
  // wraps to 0, so the host is empty and the URL is refused.
  const std::string_view host = authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1)
                                                           : authority.substr(0, authority.find(':'));
  return !host.empty();
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view address) {
  const std::string cleaned = common::url_input(address);
  const std::size_t length = common::scheme_length(cleaned);
  if (length == 0) return std::nullopt;
  std::string scheme = common::ascii_lowered(std::string_view(cleaned).substr(0, length));
  // `length + 1` skips the scheme and its colon.
  if (needs_host(scheme) && !has_host(std::string_view(cleaned).substr(length + 1))) return std::nullopt;
  return scheme;
}

// An address without a valid scheme yields an empty optional, which never equals the application
// scheme.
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
