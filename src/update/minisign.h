#pragma once
// Verification of minisign signatures (Ed25519; prehashed "ED" with BLAKE2b-512, or legacy "Ed").

#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace corvala::update {

inline constexpr std::size_t minisign_key_id_size = 8;

struct MinisignPublicKey {
  std::array<unsigned char, minisign_key_id_size> key_id{};
  std::array<unsigned char, 32> key{};  // Ed25519
};

struct MinisignSignature {
  std::string algorithm;  // "ED" or "Ed" when verified; any two bytes when only read
  std::array<unsigned char, minisign_key_id_size> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;
  std::array<unsigned char, 64> global_signature{};
};

// The readers of the two files, each given as Base64 of the whole file; the key line and the signature
// lines must decode to exactly their sizes. The failure text is not meant for users.
std::expected<MinisignPublicKey, std::string> read_minisign_public_key(std::string_view base64);
std::expected<MinisignSignature, std::string> read_minisign_signature(std::string_view base64);

// Both texts are Base64 of the minisign file: the public key file (comment line, key line) and the
// signature file (untrusted comment, signature, trusted comment, global signature). Succeeds only when
// the key identifiers match, the signature covers `message` and the global signature covers the
// trusted comment. The failure text says which step failed; it is not meant for users.
std::expected<void, std::string> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                                                 std::span<const unsigned char> message);

}  // namespace corvala::update
