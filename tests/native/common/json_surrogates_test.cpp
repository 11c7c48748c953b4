// Escapes of half a surrogate pair in a JSON text written as U+FFFD's escape, found as a JSON reader
// finds escapes; every other byte stays as it was.

#include "common/json_surrogates.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace corvala::common {
namespace {

struct SurrogateCase {
  const char* name;
  std::string text;
  std::optional<std::string> mended;  // none: the text holds no half pair and stands as it is
};

TEST(LoneSurrogates, AreWrittenAsTheReplacementCharacterAndNothingElseChanges) {
  const SurrogateCase cases[] = {
      {"a pair", R"(["\ud83d\ude00"])", std::nullopt},
      {"a pair in capitals", R"(["\uD83D\uDE00"])", std::nullopt},
      {"other escapes", R"(["\u0041\n\"\/\ufffd"])", std::nullopt},
      {"a lone high", R"(["a\ud83db"])", R"(["a\ufffdb"])"},
      {"a lone low", R"(["a\uDC00b"])", R"(["a\ufffdb"])"},
      {"a high before a letter's escape", R"(["\ud800\u0041"])", R"(["\ufffd\u0041"])"},
      {"a high before another escape", R"(["\ud800\n"])", R"(["\ufffd\n"])"},
      {"a high at the end of a text", R"(["x\ud83d","y"])", R"(["x\ufffd","y"])"},
      {"a high at the end of the input", R"(\ud83d)", R"(\ufffd)"},
      {"a reversed pair", R"(["\ude00\ud83d"])", R"(["\ufffd\ufffd"])"},
      {"two highs before a low", R"(["\ud800\ud83d\ude00"])", R"(["\ufffd\ud83d\ude00"])"},
      {"two lows", R"(["\udc00\udfff"])", R"(["\ufffd\ufffd"])"},
      {"in a key", R"({"\ud800":1})", R"({"\ufffd":1})"},
      {"after a pair, in another text", R"(["\ud83d\ude00","\udbff"])", R"(["\ud83d\ude00","\ufffd"])"},
      {"an escaped reverse solidus before u", R"(["\\ud800"])", std::nullopt},
      {"an escaped reverse solidus, then a lone high", R"(["\\\ud800"])", R"(["\\\ufffd"])"},
      {"not hexadecimal", R"(["\ud8zz"])", std::nullopt},
      {"a reverse solidus at the very end", "[\"\\", std::nullopt},
  };
  for (const SurrogateCase& c : cases) {
    EXPECT_EQ(with_lone_surrogates_replaced(c.text), c.mended) << c.name;
  }
}

// Only hexadecimal digits change: what was not JSON for any other reason stays not JSON.
TEST(LoneSurrogates, LeaveATextThatIsNotJsonNotJson) {
  for (const std::string text : {R"(["\ud800)", R"(["\ud800"] x)", R"(\ud800)", R"(["\ud800\x"])"}) {
    const auto mended = with_lone_surrogates_replaced(text);
    ASSERT_TRUE(mended) << text;
    EXPECT_FALSE(nlohmann::json::accept(*mended)) << text;
  }
}

}  // namespace
}  // namespace corvala::common
