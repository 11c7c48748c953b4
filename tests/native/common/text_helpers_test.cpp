/*
 * Checks the text helpers at their edges: hex digits, prefixes compared without ASCII case,
 * cleaning of URL input, the length of a URL scheme, and trimming of Unicode white space.
 */
#include "common/ascii_text.h"
#include "common/url_text.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace corvala::common {
namespace {

TEST(HexDigitValue, BothCasesAndNothingElse) {
  // The refused characters sit right beside the accepted ranges, such as / and : around the
  // digits. \xB0 is 0 with the top bit set, and -1 means no digit.
  const struct {
    char c;
    int value;
  } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},  {'g', -1},
               {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1}, {'\xB0', -1}};
  for (const auto& c : cases) EXPECT_EQ(hex_digit_value(c.c), c.value) << c.c;
}

TEST(StartsWithIgnoringAsciiCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(starts_with_ignoring_ascii_case("URN:UUID:x", "urn:uuid:"));
  EXPECT_TRUE(starts_with_ignoring_ascii_case("<!DocType html>", "<!doctype html"));
  EXPECT_TRUE(starts_with_ignoring_ascii_case("abc", ""));
  EXPECT_FALSE(starts_with_ignoring_ascii_case("urn:uui", "urn:uuid:"));
  EXPECT_FALSE(starts_with_ignoring_ascii_case("urn;uuid:", "urn:uuid:"));
  // The second bytes differ by 0x20, as ASCII cases do, so folding on that bit alone would match
  // them.
  EXPECT_FALSE(starts_with_ignoring_ascii_case("\xC3\x80", "\xC3\xA0"));  // "À" is not "à" here
}

TEST(UrlInput, TrimsControlsAndSpacesAndDropsTabsAndLineBreaks) {
  // Tabs and line breaks go wherever they stand, but spaces and other controls only at the ends.
  EXPECT_EQ(url_input(" \x01https://ex\tam\nple.com/\r \x1f"), "https://example.com/");
  EXPECT_EQ(url_input("a b"), "a b");
  EXPECT_EQ(url_input("\x7f"), "\x7f");
  EXPECT_EQ(url_input(" \t\n "), "");
}

TEST(SchemeLength, ALetterThenSchemeCharactersBeforeTheColon) {
  // The length leaves out the colon, so a+b-c.d9: gives 8; 0 means there is no scheme.
  const struct {
    const char* text;
    std::size_t length;
  } cases[] = {{"https://x", 5}, {"a+b-c.d9:", 8}, {"x:", 1},      {":x", 0}, {"1http:", 0},
               {"ht tp:", 0},    {"http", 0},      {"http/x:", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(scheme_length(c.text), c.length) << c.text;
}

TEST(TrimUnicodeWhiteSpace, BothEndsAndNotTheByteOrderMark) {
  // The multi-byte ones are U+3000, U+00A0 and U+2028, mixed with ASCII white space.
  EXPECT_EQ(trim_unicode_white_space("\xE3\x80\x80 \t id \xC2\xA0\xE2\x80\xA8\n"), "id");
  EXPECT_EQ(trim_unicode_white_space("\xEF\xBB\xBFid"), "\xEF\xBB\xBFid");
  EXPECT_EQ(trim_unicode_white_space("a \xE2\x80\x83 b"), "a \xE2\x80\x83 b");
  EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero width space is not white space
  EXPECT_EQ(trim_unicode_white_space(" \xC2\x85 "), "");
  EXPECT_EQ(trim_unicode_white_space(" \xE3\x80"), "\xE3\x80");  // a cut-off sequence stays
}

}  // namespace
}  // namespace corvala::common
