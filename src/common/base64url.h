#pragma once
// URL-safe Base64 (RFC 4648 section 5) without padding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvala::common {

std::string base64url_encode(std::span<const std::uint8_t> bytes);

// Strict decoding: no padding, no character outside the alphabet, no length that cannot be decoded and no
// set bits beyond the data in the last character. Nothing when any of these is broken.
std::optional<std::vector<std::uint8_t>> base64url_decode(std::string_view text);

}  // namespace corvala::common
