#pragma once
// Verification of minisign signatures (Ed25519; prehashed "ED" with BLAKE2b-512, or legacy "Ed").

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace corvala::update {

// Both texts are Base64 of the minisign file: the public key file (comment line, key line) and the
// signature file (untrusted comment, signature, trusted comment, global signature). Succeeds only when
// the key identifiers match, the signature covers `message` and the global signature covers the
// trusted comment. The failure text says which step failed; it is not meant for users.
std::expected<void, std::string> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                                                 std::span<const unsigned char> message);

}  // namespace corvala::update
