#pragma once

#include <string_view>

namespace corvala::common {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
bool is_valid_utf8(std::string_view bytes);

// The text without leading and trailing Unicode White_Space (U+FEFF is not one). Meant for valid
// UTF-8; other bytes are never read past the end.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace corvala::common
