#pragma once

#include <string_view>

namespace corvala::common {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
bool is_valid_utf8(std::string_view bytes);

}  // namespace corvala::common
