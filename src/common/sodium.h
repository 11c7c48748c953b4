#pragma once
// libsodium must be initialised once before its random source or its encoders are used.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace corvala::common {

// Initialises libsodium on first use; safe to call from any thread. Aborts when the library cannot start,
// since without it the process has no safe random source.
void ensure_sodium();

// Strict Base64 decoding in one of libsodium's variants (sodium_base64_VARIANT_*): only the variant's
// alphabet (and "=" where it pads), no ignored characters, no stray bits, nothing left over. libsodium
// reads bytes above 0x7F sign-extended and takes some of them for alphabet characters, so the text's
// characters are checked here before it decodes.
std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text, int variant);

}  // namespace corvala::common
