/*
 * Checks how an installation keeps one device identifier in two places, the device-id file and a
 * credential slot. prepare_device_identity reads both: a valid slot copy wins, a valid file fills
 * a slot that is empty or unusable, and with neither a new identifier is made. Tests set up the
 * two copies, run the preparation twice through prepare_twice, and then look at both copies and at
 * the number of slot writes. restore_device_record is the one call here that replaces an existing
 * file.
 */
#include "secure_store/device_identity.h"

#include "common/uuid.h"
#include "platform/credentials/memory_credential_store.h"
#include "support/temp_directory.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

using credentials::MemoryCredentialStore;
using test::read_file;
using test::write_file;

// The two identifiers differ, so a result shows which copy it came from.
const std::string slot_id = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const std::string file_id = "9b2c1a7e-0000-4000-8000-000000000001";
const std::string device_scope(64, 'd');
const std::string target = "com.kavrin.corvala/device/" + device_scope;

class DeviceIdentityTest : public testing::Test {
 protected:
  test::TempDirectory temp;
  // Neither this folder nor its parent exists at the start, so preparing has to create both.
  std::filesystem::path install_dir = temp.path() / "data" / "com.kavrin.corvala.stagetest";
  std::filesystem::path file = install_dir / "device-id";
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  SharedSlot slot = open_device_slot(store, device_scope).value();

  void put_file(std::string_view content) {
    std::filesystem::create_directories(install_dir);
    write_file(file, content);
  }

  // Runs the preparation twice, as two starts would, and checks both answer the same identifier.
  std::string prepare_twice() {
    const auto first = prepare_device_identity(install_dir, slot);
    EXPECT_TRUE(first) << first.error();
    const auto second = prepare_device_identity(install_dir, slot);
    EXPECT_TRUE(second) << second.error();
    // Reading the value of a failed result would be undefined, so the failure noted above ends in
    // an empty text.
    if (!first || !second) return {};
    EXPECT_EQ(*first, *second);
    return *first;
  }
};

TEST_F(DeviceIdentityTest, FreshInstallationMakesOneIdentifierAndWritesBothCopies) {
  const std::string id = prepare_twice();
  EXPECT_TRUE(common::is_canonical_identifier(id));
  // Position 14 comes after eight digits, a dash, four digits and a dash. It is the UUID's version
  // digit, and 4 stands for a random one.
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(read_file(file), id) << "36 characters, no line end";
  EXPECT_EQ(store->peek(target), id);
  // One write for two starts: the second finds both copies and leaves them alone.
  EXPECT_EQ(store->write_calls(), 1u);
}

TEST_F(DeviceIdentityTest, SlotOnlyRestoresTheFileFromTheSlot) {
  store->put(target, slot_id);
  EXPECT_EQ(prepare_twice(), slot_id);
  EXPECT_EQ(read_file(file), slot_id);
  EXPECT_EQ(store->write_calls(), 0u);
}

TEST_F(DeviceIdentityTest, FileOnlyRestoresTheSlotFromTheFile) {
  // The line end is trimmed for the comparison and for the slot, but stays in the file.
  put_file(file_id + "\r\n");
  EXPECT_EQ(prepare_twice(), file_id);
  EXPECT_EQ(store->peek(target), file_id);
  EXPECT_EQ(read_file(file), file_id + "\r\n") << "a valid file is left as it is";
  EXPECT_EQ(store->write_calls(), 1u);
}

TEST_F(DeviceIdentityTest, BothEqualWritesNothing) {
  store->put(target, slot_id);
  put_file(slot_id);
  EXPECT_EQ(prepare_twice(), slot_id);
  EXPECT_EQ(store->write_calls(), 0u);
}

TEST_F(DeviceIdentityTest, BothDifferentTheSlotWinsAndTheFileKeepsItsOwn) {
  store->put(target, slot_id);
  put_file(file_id);
  EXPECT_EQ(prepare_twice(), slot_id);
  // The copies stay different. That does no harm to the result, as the slot decides again at the
  // next start.
  EXPECT_EQ(read_file(file), file_id);
  EXPECT_EQ(store->write_calls(), 0u);
}

TEST_F(DeviceIdentityTest, AnInvalidSlotTextIsOverwrittenWithTheFileIdentifier) {
  // An unusable slot text counts as missing here, so the file may replace it. A slot that cannot
  // be read is another matter and stops the preparation.
  store->put(target, "not an identifier");
  put_file(file_id);
  EXPECT_EQ(prepare_twice(), file_id);
  EXPECT_EQ(store->peek(target), file_id);
}

TEST_F(DeviceIdentityTest, ASlotCopyWithWhiteSpaceIsStoredBareSoItsReadBackMatches) {
  store->put(target, " " + slot_id + "\n");
  EXPECT_EQ(prepare_twice(), slot_id);
  // The blanks are gone from the store too, so the slot was rewritten and not just trimmed on
  // reading.
  EXPECT_EQ(store->peek(target), slot_id);
}

TEST_F(DeviceIdentityTest, BadFileContentsCountAsMissingAndAreNeverRewritten) {
  const std::string bad_contents[] = {
      "\xEF\xBB\xBF" + file_id,                // byte-order mark
      "9B2C1A7E-0000-4000-8000-000000000001",  // upper case
      "00000000-0000-0000-0000-000000000000",  // nil
      "",                                      // empty
      "\xFF" + file_id,                        // not UTF-8
      file_id.substr(0, 20),                   // a partly written file
  };
  for (const auto& content : bad_contents) {
    SCOPED_TRACE(testing::PrintToString(content));
    // With a valid slot copy the slot is used and nothing is written.
    store->put(target, slot_id);
    // Written again in each round, together with the slot, so that no round depends on the one
    // before.
    put_file(content);
    EXPECT_EQ(prepare_twice(), slot_id);
    EXPECT_EQ(read_file(file), content);

    // Without one a new identifier goes to the slot only, and stays.
    const std::size_t writes = store->write_calls();
    store->remove(target);
    const std::string id = prepare_twice();
    EXPECT_TRUE(common::is_canonical_identifier(id));
    EXPECT_NE(id, file_id);
    EXPECT_EQ(store->peek(target), id);
    // The unusable file is kept as evidence, so the new identifier lives in the slot alone and the
    // second start finds it there.
    EXPECT_EQ(read_file(file), content);
    EXPECT_EQ(store->write_calls(), writes + 1);
  }
}

TEST_F(DeviceIdentityTest, WhiteSpaceAroundTheFileCopyIsTrimmedButNotTheByteOrderMark) {
  EXPECT_EQ(check_device_identifier("\t " + file_id + " \r\n"), file_id);
  // The ideographic space in front and the no-break space and next-line character behind all count
  // as Unicode white space. The byte-order mark below does not, so it makes the text invalid.
  EXPECT_EQ(check_device_identifier("\xE3\x80\x80" + file_id + "\xC2\xA0\xC2\x85"), file_id);
  EXPECT_EQ(check_device_identifier("\xEF\xBB\xBF" + file_id), std::nullopt);
  EXPECT_EQ(check_device_identifier(file_id + "x"), std::nullopt);
}

TEST_F(DeviceIdentityTest, AnUnreadableSlotStopsBeforeAnythingIsCreated) {
  MemoryCredentialStore::Faults faults;
  faults.fail_read = {target};
  store->set_faults(faults);
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "无法读取系统保护的登录状态");
  // Had the slot's failure been taken for an empty slot, a new identifier would have been made and
  // the folder with it.
  EXPECT_FALSE(std::filesystem::exists(install_dir));

  store->set_faults({});
  // One byte above the slot's limit, so the read fails with a different message but stops at the
  // same point.
  store->put(target, std::string(2049, 'x'));
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "保存的登录状态无效，请重新登录");
  EXPECT_FALSE(std::filesystem::exists(install_dir));
}

TEST_F(DeviceIdentityTest, DirectoryAndFileFailures) {
  std::filesystem::create_directories(install_dir.parent_path());
  write_file(install_dir, "a file where the directory should be");
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "无法建立安装版资料目录");

  std::filesystem::remove(install_dir);
  // Makes a directory with the name of the file. It exists but cannot be read as a file, which
  // must not be taken for a missing one.
  std::filesystem::create_directories(file);
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "无法读取设备标识");
  EXPECT_EQ(store->size(), 0u);
}

TEST_F(DeviceIdentityTest, TheFileIsCreatedExclusivelyAndTheSlotIsLeftAloneWhenThatFails) {
  // A name that reads as missing but cannot be created: a dangling link, as if another start had raced us.
  std::filesystem::create_directories(install_dir);
  std::filesystem::create_symlink(temp.path() / "nowhere", file);
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "无法保存设备标识，请重新打开软件");
  EXPECT_EQ(store->write_calls(), 0u);
  // Creation did not follow the link; a plain open for writing would have made the file it points
  // to.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "nowhere"));
}

TEST_F(DeviceIdentityTest, SlotWriteAndReadBackFailures) {
  put_file(file_id);
  MemoryCredentialStore::Faults faults;
  faults.fail_write = {target};
  store->set_faults(faults);
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "系统未能安全保存登录状态，请重试登录");

  faults = {};
  // The write reports success but the stored text differs, which shows only because the slot is
  // read back.
  faults.alter_write = {target};
  store->set_faults(faults);
  EXPECT_EQ(prepare_device_identity(install_dir, slot).error(), "系统未能完整保存设备标识");
}

TEST_F(DeviceIdentityTest, RestoreWritesTheSlotAndReplacesTheFileKeepingABackup) {
  // Without a slot the restore fails before there is a file to touch.
  EXPECT_EQ(restore_device_record(install_dir, nullptr, slot_id).error(), "本机缺少系统身份存储");
  put_file(file_id);
  ASSERT_TRUE(restore_device_record(install_dir, slot, slot_id));
  EXPECT_EQ(store->peek(target), slot_id);
  EXPECT_EQ(read_file(file), slot_id);
  std::vector<std::string> leftovers;
  // Collects what lies next to device-id. One entry is expected: the backup with the old
  // identifier, and no temporary file left over.
  for (const auto& entry : std::filesystem::directory_iterator(install_dir)) {
    if (entry.path().filename() != "device-id") leftovers.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_TRUE(leftovers[0].starts_with("device-id.before-recovery-"));
  EXPECT_EQ(read_file(install_dir / leftovers[0]), file_id);
}

}  // namespace
}  // namespace corvala::secure_store
