/*
 * Loads and stores one lifecycle record as JSON text in a credential slot. A single format table
 * drives both writing and reading, and the same validity check guards both directions, so a record
 * that could not be loaded again is not written. Loading runs read, size limit, parsing, validity;
 * storing runs validity, encoding, size limit, write, read-back. The store's scope is written into
 * the record and compared on each load, which ties the text to its slot.
 */
#include "secure_store/lifecycle_record.h"

#include "common/record_format.h"
#include "common/tokens.h"
#include "common/try.h"
#include "common/uuid.h"

namespace corvala::secure_store {

namespace rj = common::record_json;

namespace {

using common::is_canonical_identifier;
using common::is_valid_operation_token;

// Every key at every level is described here once; extra keys are refused throughout.
const rj::RecordFormat<LifecycleRecord>& lifecycle_record_format() {
  // The nested formats are built before the outer one because it takes them as arguments. As
  // function statics they are built once, on the first call.
  static const rj::RecordFormat<RecoveryProof> proof{
      {rj::text_field("token", &RecoveryProof::token), rj::text_field("deviceId", &RecoveryProof::deviceId)},
      rj::ExtraKeys::refuse};
  static const rj::RecordFormat<RecoveryOperation> recovery{
      {rj::text_field("requestId", &RecoveryOperation::requestId), rj::text_field("token", &RecoveryOperation::token),
       rj::text_field("deviceId", &RecoveryOperation::deviceId),
       rj::boolean_field("terminal", &RecoveryOperation::terminal)},
      rj::ExtraKeys::refuse};
  static const rj::RecordFormat<DeletionOperation> deletion{
      {rj::text_field("requestId", &DeletionOperation::requestId), rj::text_field("token", &DeletionOperation::token),
       rj::boolean_field("accepted", &DeletionOperation::accepted),
       rj::optional_text_field("accountId", &DeletionOperation::accountId)},
      rj::ExtraKeys::refuse};
  static const rj::RecordFormat<LifecycleRecord> record{
      {
          rj::integer_field("version", &LifecycleRecord::version),
          rj::text_field("scope", &LifecycleRecord::scope),
          rj::record_field("proof", &LifecycleRecord::proof, proof),
          rj::record_field("recovery", &LifecycleRecord::recovery, recovery),
          rj::record_field("deletion", &LifecycleRecord::deletion, deletion),
          rj::optional_text_field("sessionScope", &LifecycleRecord::sessionScope),
          rj::boolean_field("cleanupPending", &LifecycleRecord::cleanupPending),
          rj::flag_field("forgetProof", &LifecycleRecord::forgetProof),
          rj::optional_text_field("cleanupAccountId", &LifecycleRecord::cleanupAccountId),
          rj::flag_field("cleanupOwnerUnknown", &LifecycleRecord::cleanupOwnerUnknown),
      },
      rj::ExtraKeys::refuse};
  return record;
}

}  // namespace

// The field defaults supply the rest, so the result passes the validity check for the same scope
// and can be filled in and stored directly.
LifecycleRecord empty_lifecycle_record(std::string_view scope) {
  LifecycleRecord record;
  record.scope = std::string(scope);
  return record;
}

// An absent part passes; a present one must be valid in full. The flags are not judged, nor how
// the parts combine: a record with cleanupPending set and no cleanupAccountId is valid.
bool is_valid_lifecycle_record(const LifecycleRecord& record, std::string_view expected_scope) {
  if (record.version != 1 || record.scope != expected_scope) return false;
  if (record.proof &&
      !(is_valid_operation_token(record.proof->token) && is_canonical_identifier(record.proof->deviceId))) {
    return false;
  }
  if (record.recovery &&
      !(is_valid_operation_token(record.recovery->token) && is_canonical_identifier(record.recovery->requestId) &&
        is_canonical_identifier(record.recovery->deviceId))) {
    return false;
  }
  // The account may be missing from a deletion, but one that is given must be canonical.
  if (record.deletion &&
      !(is_valid_operation_token(record.deletion->token) && is_canonical_identifier(record.deletion->requestId) &&
        (!record.deletion->accountId || is_canonical_identifier(*record.deletion->accountId)))) {
    return false;
  }
  if (record.cleanupAccountId && !is_canonical_identifier(*record.cleanupAccountId)) return false;
  // Only the form counts here; the session scope need not equal the record's own scope.
  if (record.sessionScope && !is_scope_text(*record.sessionScope)) return false;
  return true;
}

std::expected<common::SecretText, std::string> serialize_lifecycle_record(const LifecycleRecord& record) {
  return rj::write_record(record, lifecycle_record_format());
}

std::expected<LifecycleRecord, std::string> deserialize_lifecycle_record(std::string_view text) {
  return rj::read_record(text, lifecycle_record_format());
}

std::expected<LifecycleRecord, std::string> load_lifecycle_record(const LifecycleRecordStore& store) {
  auto text = CORVALA_TRY(store.slot->read());
  // An empty slot is a normal start, not a failure.
  if (!text) return empty_lifecycle_record(store.scope);
  // Checked before parsing, so an oversized text never reaches the reader.
  if (text->size() > max_stored_text_bytes) return std::unexpected("系统安全记录过大，原记录已保留");
  auto record = deserialize_lifecycle_record(text->view());
  if (!record) return std::unexpected("系统安全记录损坏，原记录已保留");
  // A well-formed record of another scope ends here as a failure and is not taken for an empty
  // one, which a later store would write over it.
  if (!is_valid_lifecycle_record(*record, store.scope)) return std::unexpected("系统安全记录无效，原记录已保留");
  return std::move(*record);
}

std::expected<void, std::string> store_lifecycle_record(const LifecycleRecordStore& store,
                                                        const LifecycleRecord& record) {
  // Every check that can refuse the record comes before the write, so a refused record leaves the
  // stored one untouched.
  if (!is_valid_lifecycle_record(record, store.scope)) return std::unexpected("系统安全记录无效，未提交操作");
  auto text = serialize_lifecycle_record(record);
  if (!text) return std::unexpected("安全记录编码失败");
  if (text->size() > max_stored_text_bytes) return std::unexpected("系统安全记录过大，未提交操作");
  CORVALA_TRY(store.slot->write(text->view()));
  auto read_back = CORVALA_TRY(store.slot->read());
  // The comparison is on the encoded text, so a single differing byte fails, as does a slot that
  // reads back empty.
  if (!read_back || *read_back != *text) return std::unexpected("系统未能核验安全记录，未提交操作");
  return {};
}

}  // namespace corvala::secure_store
