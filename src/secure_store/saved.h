#pragma once
// The login-state record kept in the login-state slot.

#include "common/secret_text.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::secure_store {

// The signed-in account as the service reports it.
struct SessionAccount {
  std::string id;
  std::string username;
  bool operator==(const SessionAccount&) const = default;
};

// Moved, not copied: `clone` makes the one deliberate second copy of its token.
struct Saved {
  std::uint8_t version = 1;
  std::string scope;          // the login scope it was written under
  std::string name;           // session cookie name
  common::SecretText token;   // session cookie value
  std::uint64_t expires = 0;  // Unix seconds
  std::optional<SessionAccount> account;
  bool operator==(const Saved&) const = default;
  Saved clone() const;
};

// `id` a canonical identifier and `username` 1 to 128 bytes.
bool is_valid_session_account(const SessionAccount& account);

// Compact JSON, keys in declaration order, "account" null when absent. Fails only when a text is not UTF-8.
std::expected<common::SecretText, std::string> serialize_saved(const Saved& saved);

// Strict reading of the form only (object or array form; extra keys skipped); the caller checks the values.
// The failure is an internal description, never shown to the user.
std::expected<Saved, std::string> deserialize_saved(std::string_view text);

}  // namespace corvala::secure_store
