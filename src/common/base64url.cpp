/*
 * Converts bytes to and from Base64 text through libsodium, with one variant constant for both
 * directions.
 */
#include "common/base64url.h"

#include "common/sodium.h"

#include <sodium.h>

namespace corvala::common {

namespace {
constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
}

std::string base64url_encode(std::span<const std::uint8_t> bytes) {
  ensure_sodium();
  // The length includes the terminating NUL: one byte needs 3 here and leaves 2 characters after
  // the resize.
  std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  text.resize(text.size() - 1);  // the encoder's terminating NUL
  return text;
}

std::optional<std::vector<std::uint8_t>> base64url_decode(std::string_view text) {
  return decode_base64_strict(text, variant);
}

}  // namespace corvala::common
