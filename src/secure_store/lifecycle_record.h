#pragma once
// The record of pending account operations and local clean-up, kept in the lifecycle credential slot.

#include "secure_store/credential_slot.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::secure_store {

struct RecoveryProof {
  std::string token;
  std::string deviceId;
  bool operator==(const RecoveryProof&) const = default;
};

struct RecoveryOperation {
  std::string requestId;
  std::string token;
  std::string deviceId;
  bool terminal = false;
  bool operator==(const RecoveryOperation&) const = default;
};

struct DeletionOperation {
  std::string requestId;
  std::string token;  // receipt token
  bool accepted = false;
  std::optional<std::string> accountId;
  bool operator==(const DeletionOperation&) const = default;
};

struct LifecycleRecord {
  std::uint8_t version = 1;
  std::string scope;
  std::optional<RecoveryProof> proof;
  std::optional<RecoveryOperation> recovery;
  std::optional<DeletionOperation> deletion;
  std::optional<std::string> sessionScope;
  bool cleanupPending = false;
  bool forgetProof = false;
  std::optional<std::string> cleanupAccountId;
  bool cleanupOwnerUnknown = false;
  bool operator==(const LifecycleRecord&) const = default;
};

// The lifecycle scope together with the session slot opened for it.
struct LifecycleRecordStore {
  std::string scope;
  SharedSlot slot;
};

// Version 1, the given scope, nothing pending.
LifecycleRecord empty_lifecycle_record(std::string_view scope);

bool is_valid_lifecycle_record(const LifecycleRecord& record, std::string_view expected_scope);

// Compact JSON, every key present in declaration order, null for absent values.
std::expected<common::SecretText, std::string> serialize_lifecycle_record(const LifecycleRecord& record);

// Strict reading of the form only; extra keys at any level are refused. Internal failure description.
std::expected<LifecycleRecord, std::string> deserialize_lifecycle_record(std::string_view text);

// The stored record, or the empty record when the slot holds none (nothing is written then).
// Failures: the slot's read text, "系统安全记录过大，原记录已保留", "系统安全记录损坏，原记录已保留",
// "系统安全记录无效，原记录已保留". A failed load leaves the slot as it was.
std::expected<LifecycleRecord, std::string> load_lifecycle_record(const LifecycleRecordStore& store);

// Replaces the stored record, reads it back and compares. Failures: "系统安全记录无效，未提交操作",
// "安全记录编码失败", "系统安全记录过大，未提交操作", the slot's write or read text,
// "系统未能核验安全记录，未提交操作". After a failure the change counts as not made.
std::expected<void, std::string> store_lifecycle_record(const LifecycleRecordStore& store,
                                                        const LifecycleRecord& record);

}  // namespace corvala::secure_store
