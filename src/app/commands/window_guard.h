#pragma once
// Who may use the native commands: the window "main" while it shows the application's own page.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands/command_invocation.h"

namespace corvala::app {

// The scheme under which the host serves the embedded interface; every page of the application is at it.
inline constexpr std::string_view application_scheme = "corvala";
inline constexpr std::string_view trusted_window_label = "main";

inline constexpr std::string_view window_origin_invalid_text = "窗口来源无效";
inline constexpr std::string_view window_not_trusted_text = "窗口无权访问服务";

// The scheme of an address read as a URL is read (lower-cased), or none when the text is not a valid
// absolute URL.
std::optional<std::string> url_scheme(std::string_view address);

// True when the address is a valid URL under the application's scheme.
bool is_application_address(std::string_view address);

// Reads the window's current address anew on every call; the label is only looked at once the
// address has been read and parsed.
std::expected<void, std::string> ensure_trusted_window(const WindowHandle& window);

}  // namespace corvala::app
