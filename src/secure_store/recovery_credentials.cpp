/*
 * Reads, checks and removes two linked records: an account's proof, found under a scope derived
 * from the lifecycle scope and the account identifier, and an index, found under the scope that
 * the proof names. Each access first asks the context for the slot of a scope. Removal follows the
 * link from proof to index, so the index has to go first.
 */
#include "secure_store/recovery_credentials.h"

#include "common/record_format.h"
#include "common/tokens.h"
#include "common/try.h"
#include "common/uuid.h"
#include "secure_store/scopes.h"

namespace corvala::secure_store {

namespace rj = common::record_json;

namespace {

// Both records are only read here: every field required, extra keys refused.
const rj::RecordFormat<AccountIndex>& account_index_format() {
  static const rj::RecordFormat<AccountIndex> index{
      {rj::integer_field("version", &AccountIndex::version), rj::text_field("accountId", &AccountIndex::accountId)},
      rj::ExtraKeys::refuse};
  return index;
}

const rj::RecordFormat<AccountProof>& account_proof_format() {
  static const rj::RecordFormat<AccountProof> proof{{
                                                        rj::integer_field("version", &AccountProof::version),
                                                        rj::text_field("accountId", &AccountProof::accountId),
                                                        rj::text_field("deviceId", &AccountProof::deviceId),
                                                        rj::secret_text_field("token", &AccountProof::token),
                                                        rj::text_field("indexScope", &AccountProof::indexScope),
                                                    },
                                                    rj::ExtraKeys::refuse};
  return proof;
}

// Keeps two outcomes apart: a failure means the slot could not be obtained or read, while success
// with an empty optional means that nothing is stored.
std::expected<std::optional<common::SecretText>, std::string> read_recovery_slot(const RecoveryContext& context,
                                                                                 std::string_view scope) {
  auto slot = CORVALA_TRY(context.check_recovery_scope(scope));
  return slot->read();
}

}  // namespace

std::expected<AccountIndex, std::string> deserialize_account_index(std::string_view text) {
  return rj::read_record(text, account_index_format());
}

std::expected<AccountProof, std::string> deserialize_account_proof(std::string_view text) {
  return rj::read_record(text, account_proof_format());
}

std::expected<std::optional<AccountProof>, std::string> check_recovery_credential(const RecoveryContext& context,
                                                                                  std::string_view account_id) {
  // The scope is hashed from the identifier exactly as given, so another spelling would lead to a
  // different slot and look like a missing proof.
  if (!common::is_canonical_identifier(account_id)) return std::unexpected("账号归属无效");
  auto text = CORVALA_TRY(read_recovery_slot(context, derive_proof_scope(context.lifecycle_scope, account_id)));
  if (!text) return std::optional<AccountProof>{};
  auto proof = deserialize_account_proof(text->view());
  if (!proof) return std::unexpected("恢复凭据格式无效");
  // The stored account must match the one asked for, although the scope was already derived from
  // it. The index scope is checked for form because removal later uses it to find the second slot.
  const bool valid = proof->version == 1 && proof->accountId == account_id &&
                     common::is_canonical_identifier(proof->deviceId) &&
                     common::is_valid_operation_token(proof->token.view()) && is_scope_text(proof->indexScope);
  if (!valid) return std::unexpected("恢复凭据归属无效");
  return std::optional<AccountProof>(std::move(*proof));
}

// Reports whichever account the index names; comparing it with an expected account is left to the
// caller.
std::expected<std::optional<std::string>, std::string> check_recovery_index(const RecoveryContext& context,
                                                                            std::string_view index_scope) {
  auto text = CORVALA_TRY(read_recovery_slot(context, index_scope));
  if (!text) return std::optional<std::string>{};
  auto index = deserialize_account_index(text->view());
  if (!index) return std::unexpected("恢复索引格式无效");
  if (index->version != 1 || !common::is_canonical_identifier(index->accountId)) {
    return std::unexpected("恢复索引归属无效");
  }
  return std::optional<std::string>(std::move(index->accountId));
}

std::expected<void, std::string> delete_recovery_credential(const RecoveryContext& context, std::string_view scope) {
  auto slot = CORVALA_TRY(context.check_recovery_scope(scope));
  CORVALA_TRY(slot->remove());
  auto read_back = CORVALA_TRY(slot->read());
  // Success of the removal call alone is not enough: the slot must also read back empty.
  if (read_back) return std::unexpected("恢复凭据删除未确认");
  return {};
}

// A proof or index that cannot be read or fails its checks ends the call before anything is
// deleted.
std::expected<void, std::string> check_recovery_ownership(const RecoveryContext& context, std::string_view account_id) {
  auto proof = CORVALA_TRY(check_recovery_credential(context, account_id));
  if (proof) {
    auto owner = CORVALA_TRY(check_recovery_index(context, proof->indexScope));
    // An index scope can hold another account's entry. If the proof of account A names scope S and
    // the index in S names B, S stays and only A's proof goes.
    if (owner && *owner == account_id) {
      // Done before the proof is removed: should this fail, the proof still names the index scope
      // and a repeated call can find it.
      CORVALA_TRY(delete_recovery_credential(context, proof->indexScope));
    }
  }
  // Also reached when no proof was found, so the slot is still cleared and confirmed empty.
  return delete_recovery_credential(context, derive_proof_scope(context.lifecycle_scope, account_id));
}

}  // namespace corvala::secure_store
