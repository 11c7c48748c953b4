#pragma once
// Overwrites private copies of secrets before their memory is released.

#include <string>

namespace corvala::common {

// Zeroes every byte of the text's buffer (sodium_memzero, which the compiler cannot drop), then empties it.
void secure_zero(std::string& text);

}  // namespace corvala::common
