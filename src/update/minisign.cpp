/*
 * Reads a minisign public key and signature and checks a message against them with libsodium.
 * Base64 is undone twice: once for the whole file, giving its text lines, and again for the key or
 * signature lines. verify_minisign reads both files, compares the key identifiers, checks the
 * signature over the message or its digest, and last checks the global signature that binds the
 * trusted comment. The first step that fails ends the check.
 */
#include "update/minisign.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

#include "common/sodium.h"
#include "common/try.h"

namespace corvala::update {
namespace {

constexpr std::size_t key_id_size = minisign_key_id_size;
constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

// The header writes these sizes as plain 32 and 64; the asserts stop the build if libsodium's
// differ, since the memcpy calls below rely on them being equal.
static_assert(std::tuple_size_v<decltype(MinisignPublicKey::key)> == crypto_sign_PUBLICKEYBYTES);
static_assert(std::tuple_size_v<decltype(MinisignSignature::signature)> == crypto_sign_BYTES);

std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  return common::decode_base64_strict(text, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<std::string> decode_base64_text(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Lines end in "\n"; a "\r" before it and blank lines at the end are tolerated, as files that went
// through Windows or an editor carry them.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, so the decoded string must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Must come before the next line: npos + 1 wraps to 0, nothing would be removed and the loop
    // would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::expected<MinisignPublicKey, std::string> read_minisign_public_key(std::string_view base64) {
  auto text = decode_base64_text(base64);
  if (!text) return std::unexpected("public key is not Base64");
  auto lines = lines_of(*text);
  if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) return std::unexpected("public key file malformed");
  auto bytes = decode_base64(lines[1]);
  // Two algorithm bytes, 8 of key identifier and 32 of key make 42. The size is tested before the
  // first two bytes are read.
  if (!bytes || bytes->size() != 2 + key_id_size + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' ||
      (*bytes)[1] != 'd') {
    return std::unexpected("public key malformed");
  }
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, key_id_size);
  std::memcpy(key.key.data(), bytes->data() + 2 + key_id_size, key.key.size());
  return key;
}

std::expected<MinisignSignature, std::string> read_minisign_signature(std::string_view base64) {
  auto text = decode_base64_text(base64);
  if (!text) return std::unexpected("signature is not Base64");
  auto lines = lines_of(*text);
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
    return std::unexpected("signature file malformed");
  }
  auto signature_bytes = decode_base64(lines[1]);
  auto global_bytes = decode_base64(lines[3]);
  // The signature line holds 2 + 8 + 64 = 74 bytes; the global signature is a bare 64 with no
  // algorithm or identifier in front.
  if (!signature_bytes || signature_bytes->size() != 2 + key_id_size + crypto_sign_BYTES || !global_bytes ||
      global_bytes->size() != crypto_sign_BYTES) {
    return std::unexpected("signature malformed");
  }
  MinisignSignature signature;
  // The two letters are stored unjudged; verify_minisign refuses those it does not know.
  signature.algorithm.assign(signature_bytes->begin(), signature_bytes->begin() + 2);
  std::memcpy(signature.key_id.data(), signature_bytes->data() + 2, key_id_size);
  std::memcpy(signature.signature.data(), signature_bytes->data() + 2 + key_id_size, crypto_sign_BYTES);
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::memcpy(signature.global_signature.data(), global_bytes->data(), crypto_sign_BYTES);
  return signature;
}

namespace {

bool ed25519_valid(const std::array<unsigned char, crypto_sign_BYTES>& signature, const unsigned char* message,
                   std::size_t length, const MinisignPublicKey& key) {
  // libsodium answers 0 for a valid signature and -1 otherwise.
  return crypto_sign_verify_detached(signature.data(), message, length, key.key.data()) == 0;
}

}  // namespace

std::expected<void, std::string> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                                                 std::span<const unsigned char> message) {
  // libsodium has to be initialised before the hashing and signature checks below.
  common::ensure_sodium();
  auto key = CORVALA_TRY(read_minisign_public_key(public_key_base64));
  auto signature = CORVALA_TRY(read_minisign_signature(signature_base64));
  // The identifier proves nothing by itself; it only tells a wrong key apart from a wrong
  // signature.
  if (signature.key_id != key.key_id) return std::unexpected("signature made with another key");

  if (signature.algorithm == "ED") {
    // The prehashed form signs the unkeyed 64-byte BLAKE2b digest of the message. The output
    // length enters the hash itself, so a shorter buffer would give a different digest, not a
    // shortened one.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
    if (!ed25519_valid(signature.signature, digest.data(), digest.size(), key)) {
      return std::unexpected("signature does not match");
    }
  } else if (signature.algorithm == "Ed") {
    if (!ed25519_valid(signature.signature, message.data(), message.size(), key)) {
      return std::unexpected("signature does not match");
    }
  } else {
    return std::unexpected("signature algorithm unknown");
  }

  // The global signature covers the signature followed by the trusted comment.
  std::vector<unsigned char> signed_comment(signature.signature.begin(), signature.signature.end());
  // The comment goes in as the reader stored it, without its prefix and line end: a 10-byte
  // comment makes 64 + 10 = 74 signed bytes.
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_valid(signature.global_signature, signed_comment.data(), signed_comment.size(), key)) {
    return std::unexpected("trusted comment does not match");
  }
  return {};
}

}  // namespace corvala::update
