#pragma once
// The process's one random source: libsodium's randombytes.

#include <cstdint>
#include <span>

namespace corvala::common {

// Fills the buffer with random bytes; libsodium aborts the process rather than hand back fewer.
void random_bytes(std::span<std::uint8_t> out);

}  // namespace corvala::common
