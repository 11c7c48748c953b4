#include "common/uuid.h"

#include <set>

#include <gtest/gtest.h>

namespace corvala::common {
namespace {

struct IdentifierCase {
  const char* text;
  bool canonical;
};

class CanonicalIdentifier : public testing::TestWithParam<IdentifierCase> {};

TEST_P(CanonicalIdentifier, AcceptsOnlyLowerCaseHyphenatedNonNil) {
  EXPECT_EQ(is_canonical_identifier(GetParam().text), GetParam().canonical) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CanonicalIdentifier,
    testing::Values(IdentifierCase{"3f2504e0-4f89-41d3-9a0c-0305e82c3301", true},
                    IdentifierCase{"ffffffff-ffff-ffff-ffff-ffffffffffff", true},   // all bits set
                    IdentifierCase{"3f2504e0-4f89-01d3-0a0c-0305e82c3301", true},   // any version and variant
                    IdentifierCase{"00000000-0000-0000-0000-000000000000", false},  // nil
                    IdentifierCase{"3F2504E0-4F89-41D3-9A0C-0305E82C3301", false},
                    IdentifierCase{"3f2504e0-4f89-41d3-9a0c-0305e82c330A", false},
                    IdentifierCase{"{3f2504e0-4f89-41d3-9a0c-0305e82c3301}", false},
                    IdentifierCase{"urn:uuid:3f2504e0-4f89-41d3-9a0c-0305e82c3301", false},
                    IdentifierCase{"3f2504e04f8941d39a0c0305e82c3301", false},
                    IdentifierCase{" 3f2504e0-4f89-41d3-9a0c-0305e82c3301", false},
                    IdentifierCase{"3f2504e0-4f89-41d3-9a0c-0305e82c3301\n", false},
                    IdentifierCase{"3f2504e0-4f8941d3-9a0c-0305e82c3301-", false},
                    IdentifierCase{"3f2504e0-4f89-41d3-9a0c-0305e82c330g", false}, IdentifierCase{"", false}));

TEST(ParseUuid, ReadsEveryLenientFormToTheSameValue) {
  const auto expected = parse_uuid("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
  ASSERT_TRUE(expected);
  for (const char* form : {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", "3f2504e04f8941d39a0c0305e82c3301",
                           "{3f2504e0-4f89-41d3-9a0c-0305e82c3301}", "urn:uuid:3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                           "URN:UUID:3f2504e0-4f89-41d3-9a0c-0305e82c3301"}) {
    EXPECT_EQ(parse_uuid(form), expected) << form;
  }
  EXPECT_EQ(format_uuid(*expected), "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
}

TEST(NewIdentifier, IsCanonicalVersionFourWithTheRfcVariantAndDiffersEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_identifier();
    ASSERT_TRUE(is_canonical_identifier(id)) << id;
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace corvala::common
