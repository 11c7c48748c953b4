/*
 * Starts libsodium and decodes Base64 strictly. decode_base64_strict starts the library itself, so
 * its callers need no earlier call to ensure_sodium.
 */
#include "common/sodium.h"

#include <algorithm>
#include <cstdlib>

#include <sodium.h>

namespace corvala::common {

namespace {

bool in_alphabet(char c, int variant) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  const bool url_safe = variant == sodium_base64_VARIANT_URLSAFE || variant == sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  const bool padded = variant == sodium_base64_VARIANT_ORIGINAL || variant == sodium_base64_VARIANT_URLSAFE;
  return url_safe ? c == '-' || c == '_' || (padded && c == '=') : c == '+' || c == '/' || (padded && c == '=');
}

}  // namespace

void ensure_sodium() {
  // The static makes the start run once, even with several threads arriving together. sodium_init
  // gives 1 when the library was already started, so only a negative answer is a failure.
  static const bool ready = [] { return sodium_init() >= 0; }();
  if (!ready) std::abort();
}

std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text, int variant) {
  ensure_sodium();
  if (!std::ranges::all_of(text, [variant](char c) { return in_alphabet(c, variant); })) return std::nullopt;
  // Four characters hold three bytes, and the extra three cover an unpadded tail: 43 characters
  // get room for 33 bytes and decode to 32.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end, variant) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace corvala::common
