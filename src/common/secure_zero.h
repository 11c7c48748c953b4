#pragma once
// Overwrites private copies of secrets before their memory is released.

#include <cstddef>

namespace corvala::common {

// Zeroes the bytes (sodium_memzero, which the compiler cannot drop).
void secure_zero(void* bytes, std::size_t size) noexcept;

}  // namespace corvala::common
