// The small readers: UUIDs, URL-safe Base64 and the two token forms. The first input byte picks the
// reader. Whatever reads is written back to the canonical text it came from.

#include <algorithm>

#include "common/base64url.h"
#include "common/tokens.h"
#include "common/uuid.h"
#include "fuzz_support.h"

using namespace corvala::common;
using corvala::fuzz::require;

namespace {

// Two separate checks: text that parses is not required to be canonical, so only its formatted
// form is read again, while text called canonical must equal that form exactly.
void check_uuid(std::string_view text) {
  if (auto uuid = parse_uuid(text)) {
    const std::string canonical = format_uuid(*uuid);
    require(canonical.size() == 36 && parse_uuid(canonical) == uuid, "a UUID does not read back");
  }
  if (is_canonical_identifier(text)) {
    auto uuid = parse_uuid(text);
    require(uuid && format_uuid(*uuid) == text, "a canonical identifier is not its own canonical text");
    require(std::ranges::any_of(*uuid, [](std::uint8_t byte) { return byte != 0; }), "the nil UUID accepted");
  }
}

// Encoding back catches spare bits: two characters carry 12 bits for one byte, so "AA" and "AB"
// would both give the byte 0, yet only "AA" encodes back.
void check_base64url(std::string_view text) {
  if (auto bytes = base64url_decode(text))
    require(base64url_encode(*bytes) == text, "Base64 that encodes back otherwise");
}

void check_tokens(std::string_view text) {
  if (is_valid_token_text(text)) {
    require(text.size() >= 16 && text.size() <= 256, "a session token of another length");
    require(std::ranges::all_of(text,
                                [](char c) {
                                  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                         c == '-' || c == '_';
                                }),
            "a session token with another character");
  }
  if (is_valid_operation_token(text)) {
    auto bytes = base64url_decode(text);
    // 43 characters carry 258 bits, which is 32 bytes and 2 spare bits, so the two sizes belong
    // together.
    require(text.size() == 43 && bytes && bytes->size() == 32, "an operation token of another length");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no first byte to pick with, so it must return before data[0] is read.
  if (size == 0) return 0;
  const std::string_view text = corvala::fuzz::text_of(data + 1, size - 1);
  // The remainder is 0, 1 or 2, so every non-empty input reaches one reader: 0x04 gives 1, the
  // Base64 check.
  switch (data[0] % 3) {
    case 0: check_uuid(text); break;
    case 1: check_base64url(text); break;
    case 2: check_tokens(text); break;
  }
  return 0;
}
