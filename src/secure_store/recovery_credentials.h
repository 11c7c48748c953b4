#pragma once
// Recovery credentials: records this system only checks and removes.

#include "common/secret_text.h"
#include "secure_store/credential_slot.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::secure_store {

struct AccountIndex {
  std::uint8_t version = 0;
  std::string accountId;
  bool operator==(const AccountIndex&) const = default;
};

struct AccountProof {
  std::uint8_t version = 0;
  std::string accountId;
  std::string deviceId;
  common::SecretText token;
  std::string indexScope;
  bool operator==(const AccountProof&) const = default;
};

// Strict readers of the form (every field required, extra keys refused); internal failure descriptions.
std::expected<AccountIndex, std::string> deserialize_account_index(std::string_view text);
std::expected<AccountProof, std::string> deserialize_account_proof(std::string_view text);

// What the recovery operations need of the native context: its lifecycle scope and the platform services'
// `check_recovery_scope`.
struct RecoveryContext {
  std::string lifecycle_scope;
  std::function<std::expected<SharedSlot, std::string>(std::string_view scope)> check_recovery_scope;
};

// The account's proof, nothing when none is stored, or a failure ("账号归属无效", "恢复凭据格式无效",
// "恢复凭据归属无效", or a slot text).
std::expected<std::optional<AccountProof>, std::string> check_recovery_credential(const RecoveryContext& context,
                                                                                  std::string_view account_id);

// The index's account identifier, nothing when none is stored, or a failure ("恢复索引格式无效",
// "恢复索引归属无效", or a slot text).
std::expected<std::optional<std::string>, std::string> check_recovery_index(const RecoveryContext& context,
                                                                            std::string_view index_scope);

// Deletes the recovery credential of the scope and reads it back ("恢复凭据删除未确认" when still there).
std::expected<void, std::string> delete_recovery_credential(const RecoveryContext& context, std::string_view scope);

// Removes the account's proof, and the index it names when that index belongs to the account.
std::expected<void, std::string> check_recovery_ownership(const RecoveryContext& context, std::string_view account_id);

}  // namespace corvala::secure_store
