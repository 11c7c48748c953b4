/*
 * Tests the purge of session credentials and the query for recovery credentials over an in-memory
 * store. The purge lists the entries, picks session targets that end in a 64-digit scope outside
 * the kept list, and deletes them one by one, confirming each deletion. The listing is judged as a
 * whole before the first deletion, so a refused listing leaves the store untouched. Tests seed
 * entries, set faults, then compare the error, the remaining entries and the running count of
 * remove calls.
 */
#include "secure_store/session_purge.h"

#include "platform/credentials/memory_credential_store.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

using credentials::MemoryCredentialStore;

const std::string session = "com.kavrin.corvala/session/";

// 48 letters plus 16 zero-padded hex digits give a 64-digit scope; 10 ends in "000a". The padding
// makes text order equal number order, which the test of a failing third deletion relies on. The
// buffer's 17th byte is for the terminator.
std::string scope_number(std::size_t n) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016zx", n);
  return std::string(48, 'a') + digits;
}

class PurgeTest : public testing::Test {
 protected:
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  const std::string lifecycle = std::string(64, 'c');
  const std::string device = std::string(64, 'd');
  // Must stay below the two scopes it copies, since members are initialised in declaration order.
  const std::vector<std::string> kept{lifecycle, device};
};

TEST_F(PurgeTest, NothingToPurgeSucceeds) { EXPECT_TRUE(purge_session_credentials(store, kept)); }

TEST_F(PurgeTest, DeletesOnlyPrefixPlusExactly64HexDigitsOutsideTheKeptScopes) {
  const std::string login = std::string(64, '1');
  const std::string upper_kept(64, 'C');  // a kept scope spelled in upper case is not kept
  // Each target misses one condition: a kept scope, a length of 63 or 65, a digit that is not hex,
  // or another prefix. The prefix is compared with case, so "Session" is left alone.
  const std::vector<std::string> left_alone{
      session + lifecycle,
      session + std::string(63, '1'),
      session + std::string(65, '1'),
      session + std::string(63, '1') + "g",
      "com.kavrin.corvala/Session/" + login,
      "com.kavrin.corvala/device/" + login,
      "com.kavrin.corvala/recovery/" + login,
  };
  for (const auto& target : left_alone) store->put(target, "keep");
  store->put(session + login, "login state");
  // Upper-case digits still count as hex, so this target is a candidate for deletion.
  store->put(session + upper_kept, "old record");

  ASSERT_TRUE(purge_session_credentials(store, kept));

  EXPECT_EQ(store->peek(session + login), std::nullopt);
  EXPECT_EQ(store->peek(session + upper_kept), std::nullopt);
  for (const auto& target : left_alone) EXPECT_EQ(store->peek(target), "keep") << target;
}

TEST_F(PurgeTest, AnEmptyKeptListRemovesTheLifecycleRecordToo) {
  store->put(session + lifecycle, "record");
  ASSERT_TRUE(purge_session_credentials(store, {}));
  EXPECT_EQ(store->size(), 0u);
}

TEST_F(PurgeTest, Processes4096EntriesAndRefuses4097BeforeDeletingAnything) {
  for (std::size_t i = 0; i < 4096; ++i) store->put(session + scope_number(i), "s");
  ASSERT_TRUE(purge_session_credentials(store, kept));
  EXPECT_EQ(store->size(), 0u);

  // The count is checked up front instead of stopping after 4096 deletions, so all 4097 entries
  // survive. The call counter runs over both purges and stays at the first one's 4096.
  for (std::size_t i = 0; i < 4097; ++i) store->put(session + scope_number(i), "s");
  EXPECT_EQ(purge_session_credentials(store, kept).error(), "系统凭据清单无效");
  EXPECT_EQ(store->size(), 4097u);
  EXPECT_EQ(store->remove_calls(), 4096u) << "only the first purge deleted";
}

TEST_F(PurgeTest, AFailureOnTheThirdDeletionKeepsTheFirstTwoDeletionsAndStops) {
  for (std::size_t i = 0; i < 5; ++i) store->put(session + scope_number(i), "s");
  MemoryCredentialStore::Faults faults;
  faults.fail_remove_call = 3;
  store->set_faults(faults);

  EXPECT_EQ(purge_session_credentials(store, kept).error(), "系统未能清除登录状态，请重试退出");
  EXPECT_EQ(store->peek(session + scope_number(0)), std::nullopt);
  EXPECT_EQ(store->peek(session + scope_number(1)), std::nullopt);
  // Entry 2 met the failure, and entries 3 and 4 were never tried: two successes and one failed
  // call make the three calls counted below. Earlier deletions are not undone.
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(store->peek(session + scope_number(i)), "s");
  EXPECT_EQ(store->remove_calls(), 3u);
}

TEST_F(PurgeTest, ACredentialStillReadableAfterDeletionFails) {
  store->put(session + scope_number(0), "s");
  MemoryCredentialStore::Faults faults;
  // The entry outlives its removal, so the purge can notice only by reading the target again.
  faults.keep_on_remove = {session + scope_number(0)};
  store->set_faults(faults);
  EXPECT_EQ(purge_session_credentials(store, kept).error(), "系统凭据删除后仍可读取");
}

TEST_F(PurgeTest, ListingFailuresAndBrokenEntries) {
  MemoryCredentialStore::Faults faults;
  faults.fail_enumerate = true;
  store->set_faults(faults);
  EXPECT_EQ(purge_session_credentials(store, kept).error(), "无法列出本应用的系统凭据");

  store->put(session + scope_number(0), "s");
  // Each set_faults call installs a whole set, so the listing failure has to be cleared here or it
  // would hide the next case.
  faults = {};
  // One listed entry without a name is enough to refuse the entire listing, and the valid session
  // entry next to it stays.
  faults.unnamed_entries = 1;
  store->set_faults(faults);
  EXPECT_EQ(purge_session_credentials(store, kept).error(), "系统凭据清单无效");
  EXPECT_EQ(store->peek(session + scope_number(0)), "s");

  store->set_faults({});
  // The byte 0xFF never occurs in valid UTF-8, so this name is refused as a name, with a message
  // different from that of a bad listing.
  store->put(session + "\xFF", "s");
  EXPECT_EQ(purge_session_credentials(store, kept).error(), "系统凭据名称无效");
}

TEST(HasRecoveryCredentials, CountsAnythingUnderTheRecoveryPrefix) {
  auto store = std::make_shared<MemoryCredentialStore>();
  store->put("com.kavrin.corvala/session/" + std::string(64, 'a'), "s");
  // The comparison holds only for a successful result of false. A listing failure is an error, so
  // it cannot pass for having no recovery credentials.
  EXPECT_EQ(has_recovery_credentials(store), false);
  // Unlike the purge, this query does not ask for a 64-digit scope after the prefix.
  store->put("com.kavrin.corvala/recovery/not-a-scope", "r");
  EXPECT_EQ(has_recovery_credentials(store), true);
  MemoryCredentialStore::Faults faults;
  faults.fail_enumerate = true;
  store->set_faults(faults);
  EXPECT_EQ(has_recovery_credentials(store).error(), "系统恢复凭据无法检查");
}

}  // namespace
}  // namespace corvala::secure_store
