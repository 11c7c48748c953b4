/*
 * Checks session tokens by length and alphabet alone, and makes and checks operation tokens by
 * their decoded bytes. new_random_token and is_valid_operation_token share one byte count, so
 * changing it makes tokens of the former length invalid.
 */
#include "common/tokens.h"

#include "common/ascii_text.h"
#include "common/base64url.h"
#include "common/random.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace corvala::common {

namespace {
constexpr std::size_t operation_token_bytes = 32;
}

bool is_valid_token_text(std::string_view text) {
  if (text.size() < 16 || text.size() > 256) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_'; });
}

std::string new_random_token() {
  std::array<std::uint8_t, operation_token_bytes> bytes{};
  random_bytes(bytes);
  return base64url_encode(bytes);
}

bool is_valid_operation_token(std::string_view text) {
  const auto bytes = base64url_decode(text);
  // Encoding again leaves one accepted spelling for each token.
  return bytes && bytes->size() == operation_token_bytes && base64url_encode(*bytes) == text;
}

}  // namespace corvala::common
