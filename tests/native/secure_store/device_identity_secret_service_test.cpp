// The device identity through the real Secret Service of the test session (see the credentials suite).

#include "secure_store/device_identity.h"

#include "common/sha256.h"
#include "common/uuid.h"
#include "platform/credentials/secret_service_store.h"
#include "support/temp_directory.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

TEST(DeviceIdentitySecretService, AFreshInstallationKeepsOneIdentifierAcrossStartsAndALostFolder) {
  auto store = std::make_shared<credentials::SecretServiceStore>();
  const std::string scope = common::sha256_hex(common::new_identifier());  // a slot no other run uses
  auto slot = open_device_slot(store, scope).value();
  test::TempDirectory temp;
  const auto install_dir = temp.path() / "com.kavrin.corvala.stagetest";

  const auto first = prepare_device_identity(install_dir, slot);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(store->read("com.kavrin.corvala/device/" + scope).value(), *first);

  std::filesystem::remove_all(install_dir);  // the slot copy restores the folder's file
  EXPECT_EQ(prepare_device_identity(install_dir, slot), *first);
  EXPECT_EQ(test::read_file(install_dir / "device-id"), *first);

  ASSERT_TRUE(slot->remove());  // and the file copy restores the slot
  EXPECT_EQ(prepare_device_identity(install_dir, slot), *first);
  EXPECT_EQ(slot->read().value(), *first);
  EXPECT_TRUE(slot->remove());
}

}  // namespace
}  // namespace corvala::secure_store
