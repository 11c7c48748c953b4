/*
 * Runs ensure_sodium before each draw, then lets libsodium fill the span.
 */
#include "common/random.h"

#include "common/sodium.h"

#include <sodium.h>

namespace corvala::common {

void random_bytes(std::span<std::uint8_t> out) {
  ensure_sodium();
  randombytes_buf(out.data(), out.size());
}

}  // namespace corvala::common
