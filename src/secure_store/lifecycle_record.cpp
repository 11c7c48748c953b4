#include "secure_store/lifecycle_record.h"

#include "common/record_json.h"
#include "common/tokens.h"
#include "common/uuid.h"

#include <array>
#include <limits>

namespace corvala::secure_store {

namespace rj = common::record_json;

namespace {

using common::is_canonical_identifier;
using common::is_valid_operation_token;

constexpr std::array<rj::Field, 10> record_fields{{
    {"version", true},
    {"scope", true},
    {"proof", false},
    {"recovery", false},
    {"deletion", false},
    {"sessionScope", false},
    {"cleanupPending", true},
    {"forgetProof", false},
    {"cleanupAccountId", false},
    {"cleanupOwnerUnknown", false},
}};
constexpr std::array<rj::Field, 2> proof_fields{{{"token", true}, {"deviceId", true}}};
constexpr std::array<rj::Field, 4> recovery_fields{{
    {"requestId", true}, {"token", true}, {"deviceId", true}, {"terminal", true}}};
constexpr std::array<rj::Field, 4> deletion_fields{{
    {"requestId", true}, {"token", true}, {"accepted", true}, {"accountId", false}}};

// Reads each field in turn, keeping the first failure with the field's name.
class FieldReader {
 public:
  explicit FieldReader(std::string_view record) : record_(record) {}

  template <typename T>
  bool take(std::expected<T, std::string> value, std::string_view field, T& into) {
    if (!value) {
      if (error_.empty()) error_ = std::string(record_) + "." + std::string(field) + ": " + value.error();
      return false;
    }
    into = std::move(*value);
    return true;
  }
  bool ok() const { return error_.empty(); }
  std::string error() const { return error_; }

 private:
  std::string_view record_;
  std::string error_;
};

std::expected<std::vector<const rj::Value*>, std::string> match(const rj::Value& value,
                                                                 std::span<const rj::Field> fields) {
  return rj::match_fields(value, {fields, rj::ExtraKeys::refuse});
}

std::expected<RecoveryProof, std::string> read_proof(const rj::Value& value) {
  auto f = match(value, proof_fields);
  if (!f) return std::unexpected("proof: " + f.error());
  RecoveryProof proof;
  FieldReader r("proof");
  r.take(rj::read_string((*f)[0]), "token", proof.token) && r.take(rj::read_string((*f)[1]), "deviceId", proof.deviceId);
  if (!r.ok()) return std::unexpected(r.error());
  return proof;
}

std::expected<RecoveryOperation, std::string> read_recovery(const rj::Value& value) {
  auto f = match(value, recovery_fields);
  if (!f) return std::unexpected("recovery: " + f.error());
  RecoveryOperation op;
  FieldReader r("recovery");
  r.take(rj::read_string((*f)[0]), "requestId", op.requestId) && r.take(rj::read_string((*f)[1]), "token", op.token) &&
      r.take(rj::read_string((*f)[2]), "deviceId", op.deviceId) &&
      r.take(rj::read_boolean((*f)[3]), "terminal", op.terminal);
  if (!r.ok()) return std::unexpected(r.error());
  return op;
}

std::expected<DeletionOperation, std::string> read_deletion(const rj::Value& value) {
  auto f = match(value, deletion_fields);
  if (!f) return std::unexpected("deletion: " + f.error());
  DeletionOperation op;
  FieldReader r("deletion");
  r.take(rj::read_string((*f)[0]), "requestId", op.requestId) && r.take(rj::read_string((*f)[1]), "token", op.token) &&
      r.take(rj::read_boolean((*f)[2]), "accepted", op.accepted) &&
      r.take(rj::read_optional_string((*f)[3]), "accountId", op.accountId);
  if (!r.ok()) return std::unexpected(r.error());
  return op;
}

// Absent or null give none; anything else must read as the nested record.
template <typename T, typename Reader>
std::expected<std::optional<T>, std::string> read_optional(const rj::Value* value, Reader reader) {
  if (rj::is_absent(value)) return std::optional<T>{};
  auto record = reader(*value);
  if (!record) return std::unexpected(record.error());
  return std::optional<T>(std::move(*record));
}

}  // namespace

LifecycleRecord empty_lifecycle_record(std::string_view scope) {
  LifecycleRecord record;
  record.scope = std::string(scope);
  return record;
}

bool is_valid_lifecycle_record(const LifecycleRecord& record, std::string_view expected_scope) {
  if (record.version != 1 || record.scope != expected_scope) return false;
  if (record.proof && !(is_valid_operation_token(record.proof->token) && is_canonical_identifier(record.proof->deviceId))) {
    return false;
  }
  if (record.recovery &&
      !(is_valid_operation_token(record.recovery->token) && is_canonical_identifier(record.recovery->requestId) &&
        is_canonical_identifier(record.recovery->deviceId))) {
    return false;
  }
  if (record.deletion &&
      !(is_valid_operation_token(record.deletion->token) && is_canonical_identifier(record.deletion->requestId) &&
        (!record.deletion->accountId || is_canonical_identifier(*record.deletion->accountId)))) {
    return false;
  }
  if (record.cleanupAccountId && !is_canonical_identifier(*record.cleanupAccountId)) return false;
  if (record.sessionScope && !is_scope_text(*record.sessionScope)) return false;
  return true;
}

std::expected<std::string, std::string> serialize_lifecycle_record(const LifecycleRecord& record) {
  rj::RecordWriter w;
  w.begin_object().key("version").integer(record.version).key("scope").string(record.scope).key("proof");
  if (record.proof) {
    w.begin_object().key("token").string(record.proof->token).key("deviceId").string(record.proof->deviceId).end_object();
  } else {
    w.null();
  }
  w.key("recovery");
  if (record.recovery) {
    w.begin_object()
        .key("requestId").string(record.recovery->requestId)
        .key("token").string(record.recovery->token)
        .key("deviceId").string(record.recovery->deviceId)
        .key("terminal").boolean(record.recovery->terminal)
        .end_object();
  } else {
    w.null();
  }
  w.key("deletion");
  if (record.deletion) {
    w.begin_object()
        .key("requestId").string(record.deletion->requestId)
        .key("token").string(record.deletion->token)
        .key("accepted").boolean(record.deletion->accepted)
        .key("accountId").optional_string(record.deletion->accountId)
        .end_object();
  } else {
    w.null();
  }
  w.key("sessionScope").optional_string(record.sessionScope)
      .key("cleanupPending").boolean(record.cleanupPending)
      .key("forgetProof").boolean(record.forgetProof)
      .key("cleanupAccountId").optional_string(record.cleanupAccountId)
      .key("cleanupOwnerUnknown").boolean(record.cleanupOwnerUnknown)
      .end_object();
  return std::move(w).finish();
}

std::expected<LifecycleRecord, std::string> deserialize_lifecycle_record(std::string_view text) {
  auto root = rj::parse(text);
  if (!root) return std::unexpected(root.error());
  auto fields = match(*root, record_fields);
  if (!fields) return std::unexpected(fields.error());
  const auto& f = *fields;

  LifecycleRecord record;
  FieldReader r("record");
  std::uint64_t version = 0;
  r.take(rj::read_integer(f[0], std::numeric_limits<std::uint8_t>::max()), "version", version) &&
      r.take(rj::read_string(f[1]), "scope", record.scope) &&
      r.take(read_optional<RecoveryProof>(f[2], read_proof), "proof", record.proof) &&
      r.take(read_optional<RecoveryOperation>(f[3], read_recovery), "recovery", record.recovery) &&
      r.take(read_optional<DeletionOperation>(f[4], read_deletion), "deletion", record.deletion) &&
      r.take(rj::read_optional_string(f[5]), "sessionScope", record.sessionScope) &&
      r.take(rj::read_boolean(f[6]), "cleanupPending", record.cleanupPending) &&
      r.take(rj::read_flag(f[7]), "forgetProof", record.forgetProof) &&
      r.take(rj::read_optional_string(f[8]), "cleanupAccountId", record.cleanupAccountId) &&
      r.take(rj::read_flag(f[9]), "cleanupOwnerUnknown", record.cleanupOwnerUnknown);
  if (!r.ok()) return std::unexpected(r.error());
  record.version = static_cast<std::uint8_t>(version);
  return record;
}

std::expected<LifecycleRecord, std::string> load_lifecycle_record(const LifecycleRecordStore& store) {
  auto text = store.slot->read();
  if (!text) return std::unexpected(text.error());
  if (!*text) return empty_lifecycle_record(store.scope);
  if ((*text)->size() > max_stored_text_bytes) return std::unexpected("系统安全记录过大，原记录已保留");
  auto record = deserialize_lifecycle_record(**text);
  if (!record) return std::unexpected("系统安全记录损坏，原记录已保留");
  if (!is_valid_lifecycle_record(*record, store.scope)) return std::unexpected("系统安全记录无效，原记录已保留");
  return std::move(*record);
}

std::expected<void, std::string> store_lifecycle_record(const LifecycleRecordStore& store,
                                                        const LifecycleRecord& record) {
  if (!is_valid_lifecycle_record(record, store.scope)) return std::unexpected("系统安全记录无效，未提交操作");
  auto text = serialize_lifecycle_record(record);
  if (!text) return std::unexpected("安全记录编码失败");
  if (text->size() > max_stored_text_bytes) return std::unexpected("系统安全记录过大，未提交操作");
  if (auto written = store.slot->write(*text); !written) return std::unexpected(written.error());
  auto read_back = store.slot->read();
  if (!read_back) return std::unexpected(read_back.error());
  if (!*read_back || **read_back != *text) return std::unexpected("系统未能核验安全记录，未提交操作");
  return {};
}

}  // namespace corvala::secure_store
