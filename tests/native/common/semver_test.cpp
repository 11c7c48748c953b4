/*
 * Checks that parse_semver accepts strict semantic versions only, that semver_to_text restores the
 * accepted text, and that compare_semver orders versions. Build metadata takes part in that order,
 * so versions that differ only in their build are not equal.
 */
#include "common/semver.h"

#include <gtest/gtest.h>

namespace corvala::common {
namespace {

TEST(Semver, AcceptsTheStrictFormAndWritesItBackUnchanged) {
  // Build identifiers may have leading zeros, as in +001. The last major number is 2^64 - 1, the
  // largest that fits.
  for (const char* text : {"0.0.0", "1.2.4", "10.20.30", "1.2.4-rc.1", "1.2.4-0.3.7", "1.2.4-x-y.7.z.92",
                           "1.2.4+build.5", "1.2.4+001", "1.2.4-alpha+exp.sha.5114f85", "18446744073709551615.0.0"}) {
    auto version = parse_semver(text);
    ASSERT_TRUE(version) << text;
    EXPECT_EQ(semver_to_text(*version), text);
  }
}

TEST(Semver, RefusesEverythingElse) {
  // A number one above 2^64 - 1 is refused rather than wrapped. In the last text rc.1- is a valid
  // pre-release, so it is the empty build after the plus that fails.
  for (const char* text : {"",
                           "1",
                           "1.2",
                           "1.2.3.4",
                           "v1.2.4",
                           " 1.2.4",
                           "1.2.4 ",
                           "01.2.4",
                           "1.02.4",
                           "1.2.04",
                           "1.2.4-",
                           "1.2.4+",
                           "1.2.4-rc..1",
                           "1.2.4-01",
                           "1.2.4+a..b",
                           "1.2.4-rc_1",
                           "1.2.4+é",
                           "-1.2.4",
                           "1.-2.4",
                           "18446744073709551616.0.0",
                           "1.2.4-rc.1-+"}) {
    EXPECT_FALSE(parse_semver(text)) << text;
  }
}

// Each version orders strictly before the next one.
TEST(Semver, OrdersByPrecedenceThenBuildMetadata) {
  // Numeric identifiers compare as numbers, so beta.2 comes before beta.11, and they sort below
  // those with letters. Build metadata counts last: rc.1+zzz stays below 1.0.0. Among builds, +010
  // and +10 have the same value, and the one with the leading zero comes first.
  const char* ascending[] = {
      "0.9.99",         "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta",     "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
      "1.0.0-rc.1+zzz", "1.0.0",        "1.0.0+1",       "1.0.0+2",
      "1.0.0+010",      "1.0.0+10",     "1.0.0+a",       "1.0.0+a.1",
      "1.0.0+b",        "1.0.1-0",      "1.0.1",         "1.2.4",
      "1.2.10",         "1.10.0",       "2.0.0",
  };
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = parse_semver(ascending[i]);
    auto higher = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
    // Both directions are asked, so a comparison that contradicts itself when swapped fails.
    EXPECT_EQ(compare_semver(*lower, *higher), std::strong_ordering::less) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(compare_semver(*higher, *lower), std::strong_ordering::greater)
        << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(Semver, EqualOnlyForTheSameVersion) {
  auto a = parse_semver("1.2.4-rc.1+b.7");
  auto b = parse_semver("1.2.4-rc.1+b.7");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(compare_semver(*a, *b), std::strong_ordering::equal);
}

}  // namespace
}  // namespace corvala::common
