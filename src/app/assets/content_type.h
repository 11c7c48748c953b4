#pragma once

#include <string>
#include <string_view>

namespace corvala::app {

// The content type of an answer: ".svg" paths are SVG; otherwise the bytes' leading signature decides,
// and where they show none (or plain text) the path's extension does.
std::string content_type_of(std::string_view path, std::string_view bytes);

}  // namespace corvala::app
