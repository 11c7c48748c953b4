#pragma once

#include <string>
#include <string_view>

namespace corvala::common {

// SHA-256 of the bytes, as 64 lower-case hexadecimal digits, high half of each byte first.
std::string sha256_hex(std::string_view bytes);

}  // namespace corvala::common
