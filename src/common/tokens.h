#pragma once
// The two kinds of token text: the service's session token and the operation tokens made here.

#include <string>
#include <string_view>

namespace corvala::common {

// A session token: 16 to 256 bytes, each A-Z, a-z, 0-9, "-" or "_".
bool is_valid_token_text(std::string_view text);

// A new operation token: 32 random bytes in URL-safe Base64 without padding (43 characters).
std::string new_random_token();

// True when the text decodes strictly to exactly 32 bytes and encodes back to the same text.
bool is_valid_operation_token(std::string_view text);

}  // namespace corvala::common
