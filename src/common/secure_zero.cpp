/*
 * Hands the zeroing of a buffer on to libsodium.
 */
#include "common/secure_zero.h"

#include <sodium.h>

namespace corvala::common {

void secure_zero(void* bytes, std::size_t size) noexcept { sodium_memzero(bytes, size); }

}  // namespace corvala::common
