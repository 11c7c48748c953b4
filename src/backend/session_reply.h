#pragma once
// What the login session takes out of a service reply: the account it names. Whether a reply ends
// the session is read apart from it (ending_members.h), without a tree.

#include "secure_store/saved.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace corvala::backend {

// The member "account" of a top-level object, read as an object with string members "id" and
// "username" (others ignored) or an array of exactly those two strings.
std::optional<secure_store::SessionAccount> read_reply_account(const std::optional<nlohmann::json>& reply);

// The account only when it passes the account check.
std::optional<secure_store::SessionAccount> keep_valid_account(std::optional<secure_store::SessionAccount> account);

// True when the body nests arrays and objects deeper than a stored record may.
bool reply_nests_too_deep(std::string_view body);

// The body parsed as JSON, or nothing when it is not JSON or nests too deep (refused from the text,
// before any tree is built). An escape of half a surrogate pair reads as U+FFFD.
std::optional<nlohmann::json> parse_reply_json(std::string_view body);

}  // namespace corvala::backend
