/*
 * Drives check_recovery_ownership and the checks beneath it over an in-memory store. A proof sits
 * under a target derived from the lifecycle scope and the account, and its indexScope names a
 * second target, the index, whose text names an account. The ownership check follows that path
 * from proof to index, deletes the index when it names the same account, and then deletes the
 * proof. The fixture and the context share one store, so a test can plant texts, inject faults and
 * look at what is left.
 */
#include "secure_store/recovery_credentials.h"

#include "platform/credentials/memory_credential_store.h"
#include "secure_store/scopes.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

using credentials::MemoryCredentialStore;

const std::string lifecycle_scope(64, 'c');
const std::string account = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const std::string other_account = "9b2c1a7e-0000-4000-8000-000000000001";
const std::string device = "11111111-2222-4333-8444-555555555555";
const std::string recovery_token = std::string(42, 'A') + "Q";
// 32 lower-case plus 32 upper-case digits make the 64 characters of a scope. The mixed case
// matters: code that folded it would look under another target and miss the planted index.
const std::string index_scope = std::string(32, 'e') + std::string(32, 'E');
const std::string recovery = "com.kavrin.corvala/recovery/";

// The defaults form a valid proof, so a case overrides just the field it wants to spoil. Values
// are pasted in without escaping and must hold no quotes or backslashes.
std::string proof_text(std::string_view account_id, std::string_view device_id = device,
                       std::string_view proof_token = recovery_token, std::string_view scope = index_scope,
                       int version = 1) {
  return R"({"version":)" + std::to_string(version) + R"(,"accountId":")" + std::string(account_id) +
         R"(","deviceId":")" + std::string(device_id) + R"(","token":")" + std::string(proof_token) +
         R"(","indexScope":")" + std::string(scope) + R"("})";
}

std::string index_text(std::string_view account_id, int version = 1) {
  return R"({"version":)" + std::to_string(version) + R"(,"accountId":")" + std::string(account_id) + R"("})";
}

class RecoveryTest : public testing::Test {
 protected:
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  // The opener reads the fixture's store through this each time it is called, so every slot it
  // opens works on the entries that the tests plant and inspect.
  RecoveryContext context{lifecycle_scope, [this](std::string_view scope) { return open_recovery_slot(store, scope); }};
  const std::string proof_target = recovery + derive_proof_scope(lifecycle_scope, account);
  const std::string index_target = recovery + index_scope;  // used as stored, upper-case half included
};

TEST_F(RecoveryTest, NothingStoredSucceedsAndDeletesTheAbsentProof) {
  ASSERT_TRUE(check_recovery_ownership(context, account));
  // The single call is the proof's deletion. Without a proof there is no index scope to follow, so
  // no index deletion is tried.
  EXPECT_EQ(store->remove_calls(), 1u);
}

TEST_F(RecoveryTest, ProofAndIndexOfTheAccountAreBothDeletedIndexFirst) {
  store->put(proof_target, proof_text(account));
  store->put(index_target, index_text(account));
  MemoryCredentialStore::Faults faults;
  faults.fail_remove_call = 2;  // the proof's deletion fails: the index is already gone
  store->set_faults(faults);
  EXPECT_EQ(check_recovery_ownership(context, account).error(), "系统未能清除登录状态，请重试退出");
  // The index has to go first because its scope is read from the proof. Were the proof deleted
  // first, a failure in between would leave an index that no retry could find.
  EXPECT_EQ(store->peek(index_target), std::nullopt);
  EXPECT_TRUE(store->peek(proof_target));

  // The retry starts from a proof whose index is already gone, which counts as nothing to delete,
  // not as an error.
  store->set_faults({});
  ASSERT_TRUE(check_recovery_ownership(context, account));
  EXPECT_EQ(store->size(), 0u);
}

TEST_F(RecoveryTest, AnIndexOfAnotherAccountOrNoIndexLeavesOnlyTheProofDeleted) {
  store->put(proof_target, proof_text(account));
  store->put(index_target, index_text(other_account));
  ASSERT_TRUE(check_recovery_ownership(context, account));
  EXPECT_EQ(store->peek(proof_target), std::nullopt);
  EXPECT_EQ(store->peek(index_target), index_text(other_account));

  // The check above removed the proof, so it is put back, and the other account's index is taken
  // out by hand to leave a proof that points at nothing.
  store->put(proof_target, proof_text(account));
  store->remove(index_target);
  ASSERT_TRUE(check_recovery_ownership(context, account));
  EXPECT_EQ(store->size(), 0u);
}

TEST_F(RecoveryTest, InvalidProofsAreReportedAndNothingIsDeleted) {
  // Two failures are told apart. Text that cannot be read as a proof has a bad form: version 256,
  // four or six array values instead of five, an unknown key. Text that reads but holds
  // unacceptable values has a bad ownership: version 2, a 63-character scope, an upper-case digit
  // in the device, another account.
  const struct {
    std::string text;
    const char* failure;
  } cases[] = {
      {proof_text(account, device, "not-a-token"), "恢复凭据归属无效"},
      {proof_text(account, device, recovery_token, std::string(63, 'e')), "恢复凭据归属无效"},
      {proof_text(account, "11111111-2222-4333-8444-55555555555A"), "恢复凭据归属无效"},
      {proof_text(account, device, recovery_token, index_scope, 2), "恢复凭据归属无效"},
      {proof_text(other_account), "恢复凭据归属无效"},
      {proof_text(account, device, recovery_token, index_scope, 256), "恢复凭据格式无效"},
      {R"([1,")" + account + R"(",")" + device + R"(",")" + recovery_token + R"("])", "恢复凭据格式无效"},
      {R"([1,")" + account + R"(",")" + device + R"(",")" + recovery_token + R"(",")" + index_scope + R"(",1])",
       "恢复凭据格式无效"},
      {proof_text(account).insert(1, R"("extra":0,)"), "恢复凭据格式无效"},
  };
  // This index matches the account, so a check that carried on past a bad proof would have
  // something to delete and the zero below would show it.
  store->put(index_target, index_text(account));
  for (const auto& c : cases) {
    store->put(proof_target, c.text);
    EXPECT_EQ(check_recovery_ownership(context, account).error(), c.failure) << c.text;
    EXPECT_EQ(store->peek(proof_target), c.text);
  }
  EXPECT_EQ(store->remove_calls(), 0u);
}

TEST_F(RecoveryTest, TheArrayFormReadsLikeTheObjectForm) {
  store->put(proof_target,
             R"([1,")" + account + R"(",")" + device + R"(",")" + recovery_token + R"(",")" + index_scope + R"("])");
  const auto proof = check_recovery_credential(context, account);
  // There are two layers: the outer one is empty on failure, the inner one when no proof is
  // stored.
  ASSERT_TRUE(proof);
  ASSERT_TRUE(*proof);
  EXPECT_EQ(**proof, (AccountProof{1, account, device, recovery_token, index_scope}));
}

TEST_F(RecoveryTest, IndexChecks) {
  store->put(index_target, index_text(account, 2));
  EXPECT_EQ(check_recovery_index(context, index_scope).error(), "恢复索引归属无效");
  store->put(index_target, index_text("x"));
  EXPECT_EQ(check_recovery_index(context, index_scope).error(), "恢复索引归属无效");
  // Neither 256 nor -1 gets through reading, whereas version 2 above was read and then refused for
  // its value.
  for (int version : {256, -1}) {
    store->put(index_target, index_text(account, version));
    EXPECT_EQ(check_recovery_index(context, index_scope).error(), "恢复索引格式无效") << version;
  }
  store->put(index_target, R"([1,")" + account + R"("])");
  EXPECT_EQ(check_recovery_index(context, index_scope).value(), account);
  // A well-formed scope with nothing stored under it succeeds with no account. A scope of the
  // wrong length is an error of its own.
  EXPECT_EQ(check_recovery_index(context, std::string(64, '0')).value(), std::nullopt);
  EXPECT_EQ(check_recovery_index(context, "short").error(), "恢复凭据范围无效");
}

TEST_F(RecoveryTest, AccountMustBeCanonicalAndDeletionsAreProvedByReadBack) {
  EXPECT_EQ(check_recovery_ownership(context, account + " ").error(), "账号归属无效");
  // The text is no readable proof, yet the failure concerns the deletion alone, so deleting does
  // not depend on the proof's form. The fault keeps the entry in place, which reading it back
  // reveals.
  store->put(proof_target, "x");
  MemoryCredentialStore::Faults faults;
  faults.keep_on_remove = {proof_target};
  store->set_faults(faults);
  EXPECT_EQ(delete_recovery_credential(context, derive_proof_scope(lifecycle_scope, account)).error(),
            "恢复凭据删除未确认");
}

}  // namespace
}  // namespace corvala::secure_store
