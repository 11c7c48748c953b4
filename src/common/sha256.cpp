/*
 * Hashes the bytes with OpenSSL in one call, then spells the digest as text.
 */
#include "common/sha256.h"

#include <array>

#include <openssl/sha.h>

namespace corvala::common {

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    // A byte 0xa7 gives "a" from its upper four bits, then "7" from its lower four.
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 0x0f]);
  }
  return hex;
}

}  // namespace corvala::common
