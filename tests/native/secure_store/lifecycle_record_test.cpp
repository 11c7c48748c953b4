/*
 * Checks the lifecycle record from its JSON text to the credential store. Loading goes through
 * three gates with messages of their own: the size of the text, its shape as JSON, and the
 * validity of the fields for the store's scope. Storing checks the record first, then writes it
 * and reads it back. full_record and empty_text serve as the fixed points that the tests alter or
 * compare with. A refused load must leave the stored text untouched.
 */
#include "secure_store/lifecycle_record.h"

#include "platform/credentials/memory_credential_store.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

using credentials::MemoryCredentialStore;

const std::string record_scope = std::string(60, 'b') + "0123";
const std::string record_request_id = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const std::string record_account_id = "9b2c1a7e-0000-4000-8000-000000000001";
// The 43 characters hold 258 bits for 256 bits of data. 'w' has the value 48 in base64, so the two
// spare bits are zero.
const std::string record_token = std::string(42, 'A') + "w";  // 32 bytes, canonical

// The exact text of an empty record, with nulls and false flags written out. Some tests pad it
// with blanks to reach a chosen size.
const std::string empty_text =
    R"({"version":1,"scope":")" + record_scope +
    R"(","proof":null,"recovery":null,"deletion":null,"sessionScope":null,)"
    R"("cleanupPending":false,"forgetProof":false,"cleanupAccountId":null,"cleanupOwnerUnknown":false})";

// Fills every optional part and turns every flag on, so a field lost in writing or reading shows
// up as a difference. The session scope is in capitals on purpose, as they are valid there.
LifecycleRecord full_record() {
  LifecycleRecord record = empty_lifecycle_record(record_scope);
  record.proof = RecoveryProof{record_token, record_account_id};
  record.recovery = RecoveryOperation{record_request_id, record_token, record_account_id, true};
  record.deletion = DeletionOperation{record_request_id, record_token, true, record_account_id};
  record.sessionScope = std::string(64, 'F');
  record.cleanupPending = true;
  record.forgetProof = true;
  record.cleanupAccountId = record_account_id;
  record.cleanupOwnerUnknown = true;
  return record;
}

class LifecycleStoreTest : public testing::Test {
 protected:
  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
  // The record is kept through a session slot, so it shares that slot's limit of 2048 bytes and
  // its messages.
  LifecycleRecordStore store{record_scope, open_session_slot(credentials, record_scope).value()};
  const std::string target = "com.kavrin.corvala/session/" + record_scope;
};

TEST(SerializeLifecycleRecord, TheEmptyRecordWritesEveryKeyInOrder) {
  EXPECT_EQ(serialize_lifecycle_record(empty_lifecycle_record(record_scope)).value(), empty_text);
}

TEST(SerializeLifecycleRecord, AFullRecordWritesItsPartsInDeclarationOrder) {
  EXPECT_EQ(serialize_lifecycle_record(full_record()).value(),
            R"({"version":1,"scope":")" + record_scope + R"(","proof":{"token":")" + record_token +
                R"(","deviceId":")" + record_account_id + R"("},"recovery":{"requestId":")" + record_request_id +
                R"(","token":")" + record_token + R"(","deviceId":")" + record_account_id +
                R"(","terminal":true},"deletion":{"requestId":")" + record_request_id + R"(","token":")" +
                record_token + R"(","accepted":true,"accountId":")" + record_account_id + R"("},"sessionScope":")" +
                std::string(64, 'F') + R"(","cleanupPending":true,"forgetProof":true,"cleanupAccountId":")" +
                record_account_id + R"(","cleanupOwnerUnknown":true})");
}

TEST(DeserializeLifecycleRecord, ReadsWhatTheWriterWroteAndTheArrayForm) {
  EXPECT_EQ(deserialize_lifecycle_record(serialize_lifecycle_record(full_record()).value().view()), full_record());
  // Seven values are the shortest array form: version, scope, proof, recovery, deletion, session
  // scope and cleanupPending. Whatever follows takes its default.
  const auto seven = deserialize_lifecycle_record(R"([1,")" + record_scope + R"(",null,null,null,null,true])");
  ASSERT_TRUE(seven);
  LifecycleRecord expected = empty_lifecycle_record(record_scope);
  expected.cleanupPending = true;
  EXPECT_EQ(*seven, expected);
  // Ten values are the longest form. The nested deletion is an array too, and its account may be
  // left out at the end.
  const auto ten =
      deserialize_lifecycle_record(R"([1,")" + record_scope + R"(",null,null,[")" + record_request_id + R"(",")" +
                                   record_token + R"(",false],null,true,true,")" + record_account_id + R"(",false])");
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->deletion, (DeletionOperation{record_request_id, record_token, false, std::nullopt}));
  EXPECT_EQ(ten->cleanupAccountId, record_account_id);
}

TEST(DeserializeLifecycleRecord, UnreadableForms) {
  // A scope of one letter is no valid scope, but reading looks only at the shape. Each case
  // therefore fails for the reason it names, as the minimal record at the end shows.
  const std::string head = R"({"version":1,"scope":"s",)";
  const std::string deletion_head = R"("deletion":{"requestId":"r","token":"t","accepted":false)";
  // Unknown and repeated keys are refused even when the value is null. The flags must be real
  // booleans: forgetProof may be missing but not null, and 0 does not pass for false. Six and
  // eleven values lie just outside the array form. Version 256 does not fit the field, while
  // version 2 can be read and is refused later as invalid.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {head + R"("cleanupPending":false,"extra":1})", "extra key at the top"},
      {head + deletion_head + R"(,"extra":1},"cleanupPending":false})", "extra key inside deletion"},
      {head + R"("proof":{"token":"t","deviceId":"d","x":0},"cleanupPending":false})", "extra key inside proof"},
      {head + R"("forgetProof":false})", "missing cleanupPending"},
      {head + R"("cleanupPending":false,"forgetProof":null})", "null forgetProof"},
      {head + R"("cleanupPending":false,"cleanupOwnerUnknown":null})", "null cleanupOwnerUnknown"},
      {head + R"("cleanupPending":null})", "null cleanupPending"},
      {head + R"("cleanupPending":false,"cleanupPending":false})", "repeated cleanupPending"},
      {head + R"("deletion":null,"deletion":null,"cleanupPending":false})", "repeated null deletion"},
      {head + deletion_head + R"(},"cleanupPending":0})", "integer flag"},
      {head + R"("deletion":{"requestId":"r","token":"t"},"cleanupPending":false})", "deletion without accepted"},
      {head + R"("recovery":["r","t","d"],"cleanupPending":false})", "recovery of three values"},
      {head + R"("proof":["t"],"cleanupPending":false})", "proof of one value"},
      {head + R"("sessionScope":5,"cleanupPending":false})", "number as scope"},
      {R"([1,"s",null,null,null,null])", "six values"},
      {R"([1,"s",null,null,null,null,false,false,null,false,false])", "eleven values"},
      {R"({"version":256,"scope":"s","cleanupPending":false})", "version beyond 8 bits"},
  };
  for (const auto& c : cases) EXPECT_FALSE(deserialize_lifecycle_record(c.text)) << c.why;
  const auto minimal = deserialize_lifecycle_record(head + R"("cleanupPending":false})");
  ASSERT_TRUE(minimal);
  EXPECT_FALSE(minimal->forgetProof);
  EXPECT_FALSE(minimal->cleanupOwnerUnknown);
}

TEST(LifecycleRecordValidity, RulesPerField) {
  EXPECT_TRUE(is_valid_lifecycle_record(full_record(), record_scope));
  const struct {
    // A plain function pointer is enough, because the lambdas capture nothing.
    void (*change)(LifecycleRecord&);
    bool valid;
    const char* why;
  } cases[] = {
      {[](LifecycleRecord& r) { r.version = 2; }, false, "version 2"},
      {[](LifecycleRecord& r) { r.scope = std::string(60, 'B') + "0123"; }, false, "scope in upper case"},
      {[](LifecycleRecord& r) { r.sessionScope = std::string(63, 'a'); }, false, "63-digit session scope"},
      {[](LifecycleRecord& r) { r.sessionScope = std::string(65, 'a'); }, false, "65-digit session scope"},
      {[](LifecycleRecord& r) { r.sessionScope = std::string(63, 'a') + "g"; }, false, "non-hex session scope"},
      {[](LifecycleRecord& r) { r.deletion->accountId.reset(); }, true, "deletion without account"},
      {[](LifecycleRecord& r) { r.deletion->accountId = ""; }, false, "empty deletion account"},
      {[](LifecycleRecord& r) { r.deletion->accountId = "00000000-0000-0000-0000-000000000000"; }, false, "nil"},
      {[](LifecycleRecord& r) { r.deletion->requestId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301"; }, false,
       "upper-case request id"},
      {[](LifecycleRecord& r) { r.deletion->token = std::string(42, 'A') + "B"; }, false, "non-canonical token"},
      {[](LifecycleRecord& r) { r.proof->deviceId = "x"; }, false, "proof device"},
      {[](LifecycleRecord& r) { r.proof->token = "x"; }, false, "proof token"},
      {[](LifecycleRecord& r) { r.recovery->requestId = "x"; }, false, "recovery request"},
      {[](LifecycleRecord& r) { r.recovery->deviceId = "x"; }, false, "recovery device"},
      {[](LifecycleRecord& r) { r.recovery->token = "x"; }, false, "recovery token"},
      {[](LifecycleRecord& r) { r.cleanupAccountId = "x"; }, false, "clean-up account"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that changes do not add up.
    LifecycleRecord record = full_record();
    c.change(record);
    EXPECT_EQ(is_valid_lifecycle_record(record, record_scope), c.valid) << c.why;
  }
}

TEST_F(LifecycleStoreTest, NoTextLoadsTheEmptyRecordAndWritesNothing) {
  EXPECT_EQ(load_lifecycle_record(store), empty_lifecycle_record(record_scope));
  // A missing record is not created by loading it; it first appears when something is stored.
  EXPECT_EQ(credentials->write_calls(), 0u);
  EXPECT_EQ(credentials->size(), 0u);
}

TEST_F(LifecycleStoreTest, StoreThenLoadGivesTheSameRecordAndTheSameText) {
  ASSERT_TRUE(store_lifecycle_record(store, full_record()));
  const auto text = credentials->peek(target);
  EXPECT_EQ(load_lifecycle_record(store), full_record());
  ASSERT_TRUE(store_lifecycle_record(store, load_lifecycle_record(store).value()));
  // Writing a loaded record again gives the same bytes, so repeated loading and storing does not
  // alter the text.
  EXPECT_EQ(credentials->peek(target), text);
}

TEST_F(LifecycleStoreTest, LoadFailuresKeepTheStoredText) {
  // The first two rows stand on either side of the limit: blanks after the JSON are fine up to
  // 2048 bytes, and at 2049 the slot refuses. An extra key or a text that is no JSON counts as
  // damaged. A readable record with another version or scope counts as invalid, which is a
  // different message.
  const struct {
    std::string text;
    const char* failure;
  } cases[] = {
      {empty_text + std::string(2048 - empty_text.size(), ' '), nullptr},
      {empty_text + std::string(2049 - empty_text.size(), ' '), "保存的登录状态无效，请重新登录"},
      {empty_text.substr(0, empty_text.size() - 1) + R"(,"x":1})", "系统安全记录损坏，原记录已保留"},
      {"not json", "系统安全记录损坏，原记录已保留"},
      {R"({"version":2,"scope":")" + record_scope + R"(","cleanupPending":false})", "系统安全记录无效，原记录已保留"},
      {R"({"version":1,"scope":")" + std::string(60, 'B') + R"(0123","cleanupPending":false})",
       "系统安全记录无效，原记录已保留"},
  };
  for (const auto& c : cases) {
    credentials->put(target, c.text);
    const auto loaded = load_lifecycle_record(store);
    // A null failure marks the row that must load.
    if (c.failure == nullptr) {
      EXPECT_TRUE(loaded) << c.text.size();
    } else {
      EXPECT_EQ(loaded.error(), c.failure) << c.text;
    }
    EXPECT_EQ(credentials->peek(target), c.text);
  }
  // The texts were placed with put, which is not counted, so any write here would come from
  // loading.
  EXPECT_EQ(credentials->write_calls(), 0u);
}

TEST(LifecycleLoad, AnOversizedTextHandedOverBySlotIsRefusedWithTheRecordText) {
  // The memory slot has no size limit of its own, so the record's own check is what refuses here.
  auto slot = memory_login_slot();
  ASSERT_TRUE(slot->write(empty_text + std::string(2049 - empty_text.size(), ' ')));
  EXPECT_EQ(load_lifecycle_record({record_scope, slot}).error(), "系统安全记录过大，原记录已保留");
}

TEST_F(LifecycleStoreTest, StoreFailures) {
  ASSERT_TRUE(store_lifecycle_record(store, empty_lifecycle_record(record_scope)));
  const auto before = credentials->peek(target);

  // Valid in itself, but made for another scope than the store's. It is refused before the write,
  // so the earlier text stays.
  LifecycleRecord other_scope = empty_lifecycle_record(std::string(64, 'e'));
  EXPECT_EQ(store_lifecycle_record(store, other_scope).error(), "系统安全记录无效，未提交操作");
  EXPECT_EQ(credentials->peek(target), before);

  MemoryCredentialStore::Faults faults;
  faults.fail_write = {target};
  credentials->set_faults(faults);
  EXPECT_EQ(store_lifecycle_record(store, full_record()).error(), "系统未能安全保存登录状态，请重试登录");
  EXPECT_EQ(credentials->peek(target), before);

  faults = {};
  // The write seems to succeed and only the comparison after it finds the change. That is why
  // storing does not end with the write.
  faults.alter_write = {target};
  credentials->set_faults(faults);
  EXPECT_EQ(store_lifecycle_record(store, full_record()).error(), "系统未能核验安全记录，未提交操作");

  faults = {};
  // Storing fails when the slot cannot be read, and the slot's own message is passed on, unlike
  // the text for a mismatch.
  faults.fail_read = {target};
  credentials->set_faults(faults);
  EXPECT_EQ(store_lifecycle_record(store, full_record()).error(), "无法读取系统保护的登录状态");
}

}  // namespace
}  // namespace corvala::secure_store
