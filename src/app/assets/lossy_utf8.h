#pragma once

#include <string>
#include <string_view>

namespace corvala::app {

// The bytes as UTF-8 text: each ill-formed sequence (its longest valid prefix, or one byte) becomes
// U+FFFD, the way browsers decode.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace corvala::app
