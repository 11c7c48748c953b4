/*
 * Checks two token rules and the base64 helpers. A session token is judged by length and alphabet
 * alone, 16 to 256 base64url characters, while an operation token must be the canonical unpadded
 * text of exactly 32 bytes, which is what new_random_token produces.
 */
#include "common/tokens.h"
#include "common/base64url.h"
#include "common/sodium.h"

#include <string>

#include <gtest/gtest.h>
#include <sodium.h>

namespace corvala::common {
namespace {

TEST(SessionTokenText, LengthAndAlphabet) {
  // The texts with a refused character are 16 bytes long, so the character alone can fail them.
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {std::string(16, 'a'), true},
      {std::string(256, 'Z'), true},
      {"AZaz09-_AZaz09-_", true},
      {std::string(15, 'a'), false},
      {std::string(257, 'a'), false},
      {std::string(15, 'a') + ".", false},
      {std::string(15, 'a') + "=", false},
      {std::string(15, 'a') + " ", false},
      {std::string(14, 'a') + "\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_token_text(c.text), c.valid) << c.text;
}

TEST(OperationToken, NewTokensAre43CharactersAndPass) {
  // 32 bytes are 256 bits and 43 characters of 6 bits hold 258, so two bits are left over and stay
  // zero.
  for (int i = 0; i < 100; ++i) {
    const std::string token = new_random_token();
    EXPECT_EQ(token.size(), 43u);
    EXPECT_TRUE(is_valid_operation_token(token)) << token;
  }
  EXPECT_NE(new_random_token(), new_random_token());
}

TEST(OperationToken, RefusesEverythingThatIsNotExactly32BytesInCanonicalForm) {
  const std::string valid(43, 'A');  // 32 zero bytes
  ASSERT_TRUE(is_valid_operation_token(valid));
  const struct {
    std::string text;
    const char* why;
  } refused[] = {
      {valid + "=", "padding"},
      {std::string(42, 'A') + "B", "set bits beyond the data in the last character"},
      {std::string(42, 'A') + "+", "standard alphabet"},
      {std::string(42, 'A') + "/", "standard alphabet"},
      {std::string(42, 'A'), "42 characters: 31 bytes with stray bits"},
      {std::string(40, 'A') + "AA", "31 bytes"},
      {std::string(44, 'A'), "33 bytes"},
      {std::string(42, 'A') + " ", "space"},
      {"", "empty"},
  };
  for (const auto& c : refused) EXPECT_FALSE(is_valid_operation_token(c.text)) << c.why << ": " << c.text;
  // The last character carries 2 data bits: A, Q, g and w are the only ones allowed there.
  for (char last : std::string("AQgw")) EXPECT_TRUE(is_valid_operation_token(std::string(42, 'A') + last));
}

// The first literal is split because the A would otherwise be read as one more digit of the hex
// escape.
TEST(Base64, RefusesBytesAboveAsciiThatTheDecoderWouldTakeForAlphabetCharacters) {
  // libsodium reads these bytes sign-extended: unchecked, "\xff\xff" decodes like "__".
  EXPECT_FALSE(
      base64url_decode("\xff\xff"
                       "AQIDBA"));
  // 0xb2 is the character 2 with its top bit set.
  EXPECT_FALSE(decode_base64_strict("QUJD\xb2\xb2==", sodium_base64_VARIANT_ORIGINAL));
  EXPECT_EQ(decode_base64_strict("QUJD", sodium_base64_VARIANT_ORIGINAL), (std::vector<std::uint8_t>{'A', 'B', 'C'}));
}

TEST(Base64Url, RoundTripsArbitraryBytes) {
  const std::vector<std::uint8_t> bytes{0xfb, 0xff, 0xbf, 0x00, 0x10};
  const std::string text = base64url_encode(bytes);
  // The first three bytes split into 62, 63, 62, 63, the two values that base64url writes
  // differently from standard base64. The other two bytes give ABA, without padding.
  EXPECT_EQ(text, "-_-_ABA");
  EXPECT_EQ(base64url_decode(text), bytes);
}

}  // namespace
}  // namespace corvala::common
