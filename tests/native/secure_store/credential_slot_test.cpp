/*
 * Checks the slots that sit between the program's texts and a credential store. Opening a slot
 * checks its scope and builds the target name from it; after that, read, write and remove work on
 * that one target and turn store failures into the slot's own messages. The tests look past the
 * slot with peek and put, which reach the memory store directly. The memory login slot is tested
 * last, as it has no store behind it and no limits on its text.
 */
#include "secure_store/credential_slot.h"

#include "platform/credentials/memory_credential_store.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

using credentials::MemoryCredentialStore;

const std::string scope = std::string(32, 'a') + std::string(32, '0');

class StoredSlotTest : public testing::Test {
 protected:
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  // value() throws if the scope is refused, so a bad constant fails the test at once.
  SharedSlot slot = open_session_slot(store, scope).value();
  const std::string target = "com.kavrin.corvala/session/" + scope;
};

TEST(SlotConstructors, BuildTheTargetFromTheScopeUnchanged) {
  auto store = std::make_shared<MemoryCredentialStore>();
  // Capital digits are accepted and kept as they are, so scopes that differ only in case name
  // different targets.
  const std::string upper(64, 'F');
  ASSERT_TRUE(open_device_slot(store, upper).value()->write("d"));
  ASSERT_TRUE(open_session_slot(store, upper).value()->write("s"));
  ASSERT_TRUE(open_recovery_slot(store, upper).value()->write("r"));
  EXPECT_EQ(store->peek("com.kavrin.corvala/device/" + upper), "d");
  EXPECT_EQ(store->peek("com.kavrin.corvala/session/" + upper), "s");
  EXPECT_EQ(store->peek("com.kavrin.corvala/recovery/" + upper), "r");
}

TEST(SlotConstructors, RefuseAnythingButSixtyFourHexDigitsWithTheirOwnText) {
  auto store = std::make_shared<MemoryCredentialStore>();
  // One digit short, one too many, a letter past f, a blank in the last place, and nothing at all.
  for (const std::string& bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                                 std::string(63, 'a') + " ", std::string()}) {
    EXPECT_EQ(open_device_slot(store, bad).error(), "设备存储范围无效");
    EXPECT_EQ(open_session_slot(store, bad).error(), "登录存储范围无效");
    EXPECT_EQ(open_recovery_slot(store, bad).error(), "恢复凭据范围无效");
  }
  EXPECT_EQ(store->size(), 0u);
}

TEST_F(StoredSlotTest, WritesAndReadsBackUpTo2048Bytes) {
  const std::string longest(2048, 'x');
  ASSERT_TRUE(slot->write(longest));
  EXPECT_EQ(slot->read().value(), longest);
  EXPECT_EQ(store->peek(target), longest);
}

TEST_F(StoredSlotTest, RefusesEmptyAndOversizedTextsWithoutCallingTheStore) {
  ASSERT_TRUE(slot->write("earlier"));
  EXPECT_EQ(slot->write(std::string(2049, 'x')).error(), "登录状态格式无效");
  EXPECT_EQ(slot->write("").error(), "登录状态格式无效");
  // The one call is the earlier write, so both refusals came before the store was reached.
  EXPECT_EQ(store->write_calls(), 1u);
  EXPECT_EQ(slot->read().value(), "earlier");
}

TEST_F(StoredSlotTest, AbsentWhenNothingIsStored) { EXPECT_EQ(slot->read().value(), std::nullopt); }

TEST_F(StoredSlotTest, ForeignValuesOutsideTheLimitsReadAsInvalidStateNotAsAbsent) {
  // The empty text and the two long ones break the length limits. The last two are not UTF-8: FF
  // never occurs in it, and C3 needs a following byte.
  for (const std::string& foreign : {std::string(), std::string(2049, 'x'), std::string(2560, 'x'),
                                     std::string("\xFF\xFE"), std::string("ok\xC3")}) {
    // put skips the slot's own checks, as another program writing to the same target would.
    store->put(target, foreign);
    EXPECT_EQ(slot->read().error(), "保存的登录状态无效，请重新登录") << foreign.size();
  }
}

TEST_F(StoredSlotTest, StoreFailuresBecomeTheSlotTexts) {
  MemoryCredentialStore::Faults faults;
  faults.fail_read = {target};
  faults.fail_write = {target};
  faults.fail_remove = {target};
  store->set_faults(faults);
  EXPECT_EQ(slot->read().error(), "无法读取系统保护的登录状态");
  EXPECT_EQ(slot->write("text").error(), "系统未能安全保存登录状态，请重试登录");
  EXPECT_EQ(slot->remove().error(), "系统未能清除登录状态，请重试退出");
}

TEST_F(StoredSlotTest, DeletingTwiceSucceedsAndLeavesNothing) {
  ASSERT_TRUE(slot->write("text"));
  EXPECT_TRUE(slot->remove());
  // Nothing is stored any more, and removing it still counts as success.
  EXPECT_TRUE(slot->remove());
  EXPECT_EQ(slot->read().value(), std::nullopt);
}

TEST(MemoryLoginSlot, KeepsAnyTextIncludingTheEmptyOneUntilRemoved) {
  auto slot = memory_login_slot();
  EXPECT_EQ(slot->read().value(), std::nullopt);
  ASSERT_TRUE(slot->write(""));
  EXPECT_EQ(slot->read().value(), "");
  // Far beyond the 2048 bytes that a stored slot takes.
  ASSERT_TRUE(slot->write(std::string(5000, 'y')));
  EXPECT_EQ(slot->read().value(), std::string(5000, 'y'));
  ASSERT_TRUE(slot->remove());
  EXPECT_EQ(slot->read().value(), std::nullopt);
  EXPECT_NE(memory_login_slot(), slot) << "every call makes a new, empty slot";
}

}  // namespace
}  // namespace corvala::secure_store
