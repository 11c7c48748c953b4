#pragma once
// Reading locations: the place a save dialog gives back, and the address a web view reports.

#include <filesystem>
#include <optional>
#include <string>

namespace corvala::exports {

// A chosen location as a local path: an absolute path as it is, a "file" URL by the usual
// file-URL rules; nothing for anything else.
std::optional<std::filesystem::path> location_to_path(const std::string& location);

// True when the text parses as an absolute URL of any scheme.
bool is_absolute_url(const std::string& text);

}  // namespace corvala::exports
