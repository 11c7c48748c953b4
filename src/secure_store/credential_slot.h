#pragma once
// A credential slot: the handle of one stored text, kept either in the system's credential store under a
// fixed target or, for the login state of an installation without device identity, in memory.

#include "common/secret_text.h"
#include "platform/credentials/credential_store.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::secure_store {

// Every failure is a user-facing text.
class CredentialSlot {
 public:
  virtual ~CredentialSlot() = default;
  // The stored text, or nothing when none is stored.
  virtual std::expected<std::optional<common::SecretText>, std::string> read() = 0;
  // Replaces the stored text as a whole.
  virtual std::expected<void, std::string> write(std::string_view text) = 0;
  // Removes the stored text; removing a text that is not there succeeds.
  virtual std::expected<void, std::string> remove() = 0;
};

using SharedSlot = std::shared_ptr<CredentialSlot>;
using SharedStore = std::shared_ptr<credentials::CredentialStore>;

inline constexpr std::string_view device_target_prefix = "com.kavrin.corvala/device/";
inline constexpr std::string_view session_target_prefix = "com.kavrin.corvala/session/";
inline constexpr std::string_view recovery_target_prefix = "com.kavrin.corvala/recovery/";

// Stored texts in the credential store are 1 to 2048 bytes of UTF-8.
inline constexpr std::size_t max_stored_text_bytes = 2048;

// Exactly 64 characters, each 0-9, a-f or A-F.
bool is_scope_text(std::string_view scope);

// Slots in the credential store; the target is the kind's prefix followed by the scope exactly as given.
// They refuse a scope that is not 64 hexadecimal digits and touch no credential while being built.
std::expected<SharedSlot, std::string> open_device_slot(SharedStore store,
                                                        std::string_view scope);  // "设备存储范围无效"
std::expected<SharedSlot, std::string> open_session_slot(SharedStore store,
                                                         std::string_view scope);  // "登录存储范围无效"
std::expected<SharedSlot, std::string> open_recovery_slot(SharedStore store,
                                                          std::string_view scope);  // "恢复凭据范围无效"

// A new, empty slot held in memory: any length, nothing persisted.
SharedSlot memory_login_slot();

}  // namespace corvala::secure_store
