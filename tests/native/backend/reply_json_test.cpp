// A service reply's texts as the gateway reads them: a character cut in half by the service costs that
// character alone, read as U+FFFD, and the rest of the reply is read as it stands.

#include "backend/session_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace corvala::backend {
namespace {

const std::string replacement = "\xEF\xBF\xBD";

TEST(ReplyJson, ReadsHalfASurrogatePairAsTheReplacementCharacter) {
  const struct {
    const char* name;
    std::string text;  // a JSON string literal
    std::string read;
  } cases[] = {
      {"a pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"a lone high", R"("a\ud83db")", "a" + replacement + "b"},
      {"a lone low", R"("a\udc00b")", "a" + replacement + "b"},
      {"a high before a letter's escape", R"("\ud83d\u0041")", replacement + "A"},
      {"a high at the end of the text", R"("花\ud83d")", "花" + replacement},
      {"a reversed pair", R"("\ude00\ud83d")", replacement + replacement},
      {"a replacement character itself", R"("\ufffd")", replacement},
  };
  for (const auto& c : cases) {
    const auto reply = parse_reply_json(R"({"items":[{"id":"t1","result":)" + c.text + R"(},{"id":"t2"}]})");
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ((*reply)["items"][0]["result"], c.read) << c.name;
    EXPECT_EQ((*reply)["items"][1]["id"], "t2") << c.name;
  }
  const auto keyed = parse_reply_json(R"({"\ud800":1,"a":2})");
  ASSERT_TRUE(keyed);
  EXPECT_EQ(*keyed, (nlohmann::json{{replacement, 1}, {"a", 2}}));
}

}  // namespace
}  // namespace corvala::backend
