/*
 * Pins the text form of Saved from both sides. serialize_saved has one exact layout, so its
 * results are compared as whole strings. deserialize_saved accepts more than the writer produces,
 * namely keys in another order, unknown keys and an array form, so it is fed handwritten JSON.
 * Reading judges form alone; the rules for an account's values belong to is_valid_session_account,
 * tested last.
 */
#include "secure_store/saved.h"

#include <gtest/gtest.h>

namespace corvala::secure_store {
namespace {

const std::string saved_scope(64, 'a');
const std::string saved_account_id = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

Saved signed_in() {
  return Saved{1, saved_scope, "__Host-corvala_session", "abcdefghijklmnop", 1700086400, std::nullopt};
}

TEST(SerializeSaved, WritesEveryKeyInDeclarationOrderWithNullForNoAccount) {
  EXPECT_EQ(serialize_saved(signed_in()).value(),
            R"({"version":1,"scope":")" + saved_scope +
                R"(","name":"__Host-corvala_session","token":"abcdefghijklmnop","expires":1700086400,"account":null})");
}

TEST(SerializeSaved, WritesTheAccountAsANestedObjectWithMinimalEscapes) {
  Saved saved = signed_in();
  // The name mixes what must be escaped with what must not. Quote, backslash and newline become
  // two-character escapes, while the slash and the Chinese characters are written as they are.
  saved.account = SessionAccount{saved_account_id, "张三\"/\\\n"};
  EXPECT_EQ(
      serialize_saved(saved).value(),
      R"({"version":1,"scope":")" + saved_scope +
          R"(","name":"__Host-corvala_session","token":"abcdefghijklmnop","expires":1700086400,"account":{"id":")" +
          saved_account_id + "\",\"username\":\"张三\\\"/\\\\\\n\"}}");
}

TEST(DeserializeSaved, ReadsWhatTheWriterWrote) {
  Saved saved = signed_in();
  saved.account = SessionAccount{saved_account_id, "user"};
  // This is 2^64 - 1, the largest value the field can hold. A reader that went through a double
  // would round it to 2^64 and fail here.
  saved.expires = 18446744073709551615u;
  // The view points into the temporary result of serialize_saved, which lives until the end of
  // this full expression, long enough for the read.
  EXPECT_EQ(deserialize_saved(serialize_saved(saved).value().view()), saved);
}

TEST(DeserializeSaved, AbsentAndNullAccountAreTheSame) {
  const std::string head =
      R"("version":1,"scope":")" + saved_scope + R"(","name":"n","token":"abcdefghijklmnop","expires":5)";
  const auto without = deserialize_saved("{" + head + "}");
  const auto with_null = deserialize_saved("{" + head + R"(,"account":null})");
  ASSERT_TRUE(without);
  ASSERT_TRUE(with_null);
  EXPECT_EQ(*without, *with_null);
  EXPECT_EQ(without->account, std::nullopt);
}

TEST(DeserializeSaved, SkipsExtraKeysAtBothLevels) {
  // Both objects list their known keys out of declaration order, and blanks surround the record.
  // The unknown value is nested, so skipping it means walking to its matching brace, not just to
  // the next comma.
  const auto saved = deserialize_saved(
      R"( {"extra":{"deep":[1,2,{"x":null}]},"expires":7,"token":"t","name":"n","scope":"s","version":1,)"
      R"("account":{"username":"u","more":true,"id":"i"}} )");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->expires, 7u);
  EXPECT_EQ(saved->account, (SessionAccount{"i", "u"}));
}

// Positions stand for version, scope, name, token, expires and account. Only the last may be left
// out, so four and seven values are refused, and a nested account array needs exactly its two
// values.
TEST(DeserializeSaved, ArrayFormWithFiveOrSixValues) {
  const auto five = deserialize_saved(R"([1,"s","n","t",9])");
  ASSERT_TRUE(five);
  EXPECT_EQ(*five, (Saved{1, "s", "n", "t", 9, std::nullopt}));
  const auto six = deserialize_saved(R"([1,"s","n","t",9,["i","u"]])");
  ASSERT_TRUE(six);
  EXPECT_EQ(six->account, (SessionAccount{"i", "u"}));
  EXPECT_FALSE(deserialize_saved(R"([1,"s","n","t"])"));
  EXPECT_FALSE(deserialize_saved(R"([1,"s","n","t",9,null,null])"));
  EXPECT_FALSE(deserialize_saved(R"([1,"s","n","t",9,["i"]])"));
  EXPECT_FALSE(deserialize_saved(R"([1,"s","n","t",9,["i","u","x"]])"));
}

TEST(DeserializeSaved, UnreadableTexts) {
  // The shared part has neither version nor braces, so each row can spoil one place and close the
  // object itself.
  const std::string rest = R"("scope":"s","name":"n","token":"t","expires":9)";
  // A version is accepted as plain unsigned digits only: 1.0, 1e0 and -0 are refused although
  // their values would fit. A known key given twice is refused even when both values agree. The
  // expires case is 2^64, one more than the field holds. A form feed is not among JSON's blanks,
  // so it counts as trailing text.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {R"({"version":256,)" + rest + "}", "version beyond 8 bits"},
      {R"({"version":"1",)" + rest + "}", "version as a string"},
      {R"({"version":1.0,)" + rest + "}", "version with a fraction"},
      {R"({"version":1e0,)" + rest + "}", "version with an exponent"},
      {R"({"version":-1,)" + rest + "}", "negative version"},
      {R"({"version":-0,)" + rest + "}", "minus zero"},
      {R"({"version":null,)" + rest + "}", "null version"},
      {R"({"version":1,"scope":"s","name":"n","token":"t","expires":18446744073709551616})", "expires beyond 64 bits"},
      {R"({"version":1,"scope":"s","name":"n","token":"t","token":"t","expires":9})", "second token key"},
      {R"({"version":1,"scope":"s","name":"n","expires":9})", "missing token"},
      {R"({"version":1,"scope":"s","name":"n","token":null,"expires":9})", "null token"},
      {R"({"version":1,)" + rest + R"(,"account":{"id":"i"}})", "account without username"},
      {R"({"version":1,)" + rest + R"(,"account":{"id":"i","username":"u","id":"j"}})", "repeated account id"},
      {R"({"version":1,)" + rest + R"(,"account":"i"})", "account as a string"},
      {R"({"version":1,)" + rest + "} {}", "a second value"},
      {R"({"version":1,)" + rest + "}\x0c", "form feed after the value"},
      {R"({"version":1,)" + rest + R"(,"extra":[1,}})", "malformed skipped value"},
      {R"({"version":1,)" + rest + R"(,"extra":)" + std::string(127, '[') + std::string(127, ']') + "}",
       "skipped value nested 128 levels"},
      {"1", "a number"},
  };
  // The record's own object counts as a level. With 127 brackets inside it the depth is 128 and
  // the text is refused; with 126 it is 127 and still reads.
  for (const auto& c : cases) EXPECT_FALSE(deserialize_saved(c.text)) << c.why;
  // 126 levels inside the record's own object still read.
  EXPECT_TRUE(deserialize_saved(R"({"version":1,)" + rest + R"(,"extra":)" + std::string(126, '[') +
                                std::string(126, ']') + "}"));
}

TEST(DeserializeSaved, ChecksFormNotValues) {
  // An unknown version, empty strings and a zero expiry all read successfully, so a successful
  // read tells a caller nothing about whether the values are usable.
  const auto saved = deserialize_saved(R"({"version":2,"scope":"","name":"","token":"","expires":0})");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->version, 2);
}

TEST(SessionAccountValidity, CanonicalIdAndUsernameOf1To128Bytes) {
  // The limit counts UTF-8 bytes, not characters. Each of these characters takes three, so 42 make
  // 126 and pass, while 43 make 129 and exceed 128.
  std::string chinese_42, chinese_43;
  for (int i = 0; i < 42; ++i) chinese_42 += "中";
  chinese_43 = chinese_42 + "中";
  EXPECT_TRUE(is_valid_session_account({saved_account_id, chinese_42}));
  EXPECT_FALSE(is_valid_session_account({saved_account_id, chinese_43}));
  EXPECT_TRUE(is_valid_session_account({saved_account_id, std::string(128, 'u')}));
  EXPECT_FALSE(is_valid_session_account({saved_account_id, ""}));
  // This is the accepted id from above in upper case: the same UUID, but not its canonical
  // spelling.
  EXPECT_FALSE(is_valid_session_account({"3F2504E0-4F89-41D3-9A0C-0305E82C3301", "u"}));
}

}  // namespace
}  // namespace corvala::secure_store
