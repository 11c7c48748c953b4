#include "secure_store/recovery_credentials.h"

#include "common/record_json.h"
#include "common/tokens.h"
#include "common/uuid.h"
#include "secure_store/scopes.h"

#include <array>
#include <limits>

namespace corvala::secure_store {

namespace rj = common::record_json;

namespace {

constexpr std::array<rj::Field, 2> index_fields{{{"version", true}, {"accountId", true}}};
constexpr std::array<rj::Field, 5> proof_fields{{
    {"version", true}, {"accountId", true}, {"deviceId", true}, {"token", true}, {"indexScope", true}}};

constexpr auto u8_max = std::numeric_limits<std::uint8_t>::max();

std::expected<std::optional<std::string>, std::string> read_recovery_slot(const RecoveryContext& context,
                                                                          std::string_view scope) {
  auto slot = context.check_recovery_scope(scope);
  if (!slot) return std::unexpected(slot.error());
  return (*slot)->read();
}

}  // namespace

std::expected<AccountIndex, std::string> deserialize_account_index(std::string_view text) {
  auto root = rj::parse(text);
  if (!root) return std::unexpected(root.error());
  auto f = rj::match_fields(*root, {index_fields, rj::ExtraKeys::refuse});
  if (!f) return std::unexpected(f.error());
  auto version = rj::read_integer((*f)[0], u8_max);
  auto account = rj::read_string((*f)[1]);
  if (!version) return std::unexpected("version: " + version.error());
  if (!account) return std::unexpected("accountId: " + account.error());
  return AccountIndex{static_cast<std::uint8_t>(*version), std::move(*account)};
}

std::expected<AccountProof, std::string> deserialize_account_proof(std::string_view text) {
  auto root = rj::parse(text);
  if (!root) return std::unexpected(root.error());
  auto f = rj::match_fields(*root, {proof_fields, rj::ExtraKeys::refuse});
  if (!f) return std::unexpected(f.error());
  auto version = rj::read_integer((*f)[0], u8_max);
  if (!version) return std::unexpected("version: " + version.error());
  AccountProof proof;
  proof.version = static_cast<std::uint8_t>(*version);
  std::string* strings[] = {&proof.accountId, &proof.deviceId, &proof.token, &proof.indexScope};
  for (std::size_t i = 0; i < 4; ++i) {
    auto text_value = rj::read_string((*f)[i + 1]);
    if (!text_value) return std::unexpected(std::string(proof_fields[i + 1].key) + ": " + text_value.error());
    *strings[i] = std::move(*text_value);
  }
  return proof;
}

std::expected<std::optional<AccountProof>, std::string> check_recovery_credential(const RecoveryContext& context,
                                                                                   std::string_view account_id) {
  if (!common::is_canonical_identifier(account_id)) return std::unexpected("账号归属无效");
  auto text = read_recovery_slot(context, derive_proof_scope(context.lifecycle_scope, account_id));
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<AccountProof>{};
  auto proof = deserialize_account_proof(**text);
  if (!proof) return std::unexpected("恢复凭据格式无效");
  const bool valid = proof->version == 1 && proof->accountId == account_id &&
                     common::is_canonical_identifier(proof->deviceId) &&
                     common::is_valid_operation_token(proof->token) && is_scope_text(proof->indexScope);
  if (!valid) return std::unexpected("恢复凭据归属无效");
  return std::optional<AccountProof>(std::move(*proof));
}

std::expected<std::optional<std::string>, std::string> check_recovery_index(const RecoveryContext& context,
                                                                             std::string_view index_scope) {
  auto text = read_recovery_slot(context, index_scope);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<std::string>{};
  auto index = deserialize_account_index(**text);
  if (!index) return std::unexpected("恢复索引格式无效");
  if (index->version != 1 || !common::is_canonical_identifier(index->accountId)) {
    return std::unexpected("恢复索引归属无效");
  }
  return std::optional<std::string>(std::move(index->accountId));
}

std::expected<void, std::string> delete_recovery_credential(const RecoveryContext& context, std::string_view scope) {
  auto slot = context.check_recovery_scope(scope);
  if (!slot) return std::unexpected(slot.error());
  if (auto removed = (*slot)->remove(); !removed) return std::unexpected(removed.error());
  auto read_back = (*slot)->read();
  if (!read_back) return std::unexpected(read_back.error());
  if (*read_back) return std::unexpected("恢复凭据删除未确认");
  return {};
}

std::expected<void, std::string> check_recovery_ownership(const RecoveryContext& context,
                                                          std::string_view account_id) {
  auto proof = check_recovery_credential(context, account_id);
  if (!proof) return std::unexpected(proof.error());
  if (*proof) {
    auto owner = check_recovery_index(context, (*proof)->indexScope);
    if (!owner) return std::unexpected(owner.error());
    if (*owner && **owner == account_id) {
      if (auto deleted = delete_recovery_credential(context, (*proof)->indexScope); !deleted) {
        return std::unexpected(deleted.error());
      }
    }
  }
  return delete_recovery_credential(context, derive_proof_scope(context.lifecycle_scope, account_id));
}

}  // namespace corvala::secure_store
