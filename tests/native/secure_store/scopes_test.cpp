/*
 * Holds the four derive functions to the exact text that each one hashes. One test builds the
 * expected digest with sha256_hex from the written-out recipe, and the next compares with fixed
 * digests, which also catches a mistake in the hash itself. Recovery targets are built from such
 * scopes, so a changed recipe would leave entries already stored under names that nobody looks up.
 */
#include "secure_store/scopes.h"

#include "common/sha256.h"
#include "secure_store/credential_slot.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

using common::sha256_hex;
using namespace std::string_literals;

const std::string app_id = "com.kavrin.corvala.stagetest";

TEST(Scopes, RecipesAreTheDigestsOfTheirExactTexts) {
  EXPECT_EQ(derive_device_scope(app_id, "https://api.example.com/"),
            sha256_hex("device-v1|com.kavrin.corvala.stagetest|https://api.example.com/"));
  // The parts are separated by NUL bytes. The s suffix keeps the literal's full length; without it
  // the text would end at the first NUL.
  EXPECT_EQ(derive_lifecycle_scope("https://api.example.com", app_id),
            sha256_hex("lifecycle-v1\0https://api.example.com\0windows\0com.kavrin.corvala.stagetest"s));
  // The literal is split before the id because "\0" followed directly by the digit 3 would be read
  // as the single octal escape "\03".
  EXPECT_EQ(derive_login_scope("https://api.example.com", "windows", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
            sha256_hex("https://api.example.com\0windows\0"
                       "3f2504e0-4f89-41d3-9a0c-0305e82c3301"s));
  const std::string lifecycle = derive_lifecycle_scope("https://api.example.com", app_id);
  EXPECT_EQ(derive_proof_scope(lifecycle, "3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
            sha256_hex(lifecycle + "\0account-proof-v1\0"
                                   "3f2504e0-4f89-41d3-9a0c-0305e82c3301"s));
}

TEST(Scopes, KnownValuesComputedOutsideTheProgram) {
  // printf '<recipe text>' | sha256sum
  EXPECT_EQ(derive_device_scope(app_id, "https://api.example.com/"),
            "5650a615f0c9585e694e4bf27944cc578c6fb786825e39039be38321e944a82e");
  EXPECT_EQ(derive_lifecycle_scope("https://api.example.com", app_id),
            "a7e42f523544d15f7033adcde3bdd4506b90e83185ea48b25f2cb8690588bd8b");
  EXPECT_EQ(derive_login_scope("https://api.example.com", "windows", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
            "763bd08881f8b3297e7ab6ea501fa433655210367186830e5d766c5a375a401a");
}

TEST(Scopes, EveryScopeIs64LowerCaseDigitsAndOpensASlot) {
  // The inputs include an unsupported account and an id with blanks around it: deriving hashes
  // what it is given and leaves validation to others.
  for (const std::string& scope :
       {derive_device_scope(app_id, "https://h/"), derive_lifecycle_scope("https://h", app_id),
        derive_login_scope("https://h", "diagnostic", "unsupported"), derive_proof_scope("x", " id ")}) {
    EXPECT_TRUE(is_scope_text(scope));
    EXPECT_EQ(scope.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

TEST(Scopes, InputsChangeTheScope) {
  const std::string lifecycle = derive_lifecycle_scope("https://h", app_id);
  EXPECT_NE(derive_proof_scope(lifecycle, "id"), derive_proof_scope(lifecycle, "id "));
  EXPECT_NE(derive_login_scope("https://h", "windows", "a"), derive_login_scope("https://h", "windows", "b"));
  EXPECT_NE(derive_login_scope("https://h", "windows", "a"), derive_login_scope("https://h:8443", "windows", "a"));
  // The separators keep the parts apart.
  EXPECT_NE(derive_login_scope("https://h", "windowsa", ""), derive_login_scope("https://h", "windows", "a"));
}

}  // namespace
}  // namespace corvala::secure_store
