#pragma once
// Removal of this application's session credentials, and the check for recovery credentials.

#include "secure_store/credential_slot.h"

#include <expected>
#include <span>
#include <string>

namespace corvala::secure_store {

// Deletes every session credential whose target is the session prefix followed by exactly 64 hexadecimal
// digits, except those whose digits equal one of `kept` byte for byte, and reads each one back to prove it
// is gone. More than 4096 listed entries fail before anything is deleted; the first failure ends the purge
// and the deletions made before it stay made.
std::expected<void, std::string> purge_session_credentials(const SharedStore& store, std::span<const std::string> kept);

// Whether any credential under the recovery prefix exists, whatever follows the prefix.
std::expected<bool, std::string> has_recovery_credentials(const SharedStore& store);

}  // namespace corvala::secure_store
