/*
 * Checks json_nests_deeper_than, which takes raw text that need not be valid JSON. A table fixes
 * the counting rules at a limit of three levels, and a second test pins the boundary at 127.
 */
#include "common/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace corvala::common {
namespace {

struct NestingCase {
  const char* name;
  std::string text;
  // Expected answer for a limit of 3, so a text that reaches exactly three open levels has false
  // here.
  bool too_deep;
};

// Puts all openers before all closers, so the depth peaks at exactly levels: arrays(2) is [[]].
std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonNesting, CountsOnlyTheBracketsOutsideTexts) {
  const NestingCase cases[] = {
      {"flat", R"({"a":1,"b":[1,2]})", false},
      {"exactly three", R"({"a":[{"b":1}]})", false},
      {"four", R"({"a":[{"b":[]}]})", true},
      {"siblings never add up", "[[[]],[[]],[[]]]", false},
      {"brackets in a text", R"(["[[[[{{{{"])", false},
      {"escaped quote keeps the text open", R"(["\"[[[["])", false},
      {"escaped reverse solidus closes before the quote", R"(["\\",[[[]]]])", true},
      {"unclosed brackets count", "[[[[", true},
      {"stray closers lower nothing below zero", "]]]][[[", false},
      {"stray closers then too deep", "]]]][[[[", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_nests_deeper_than(c.text, 3), c.too_deep) << c.name;
  }
}

TEST(JsonNesting, StopsAtTheFirstLevelTooMany) {
  EXPECT_FALSE(json_nests_deeper_than(arrays(127), 127));
  EXPECT_TRUE(json_nests_deeper_than(arrays(128), 127));
  // A text that goes on past the offending bracket is not read further: it may end anywhere.
  EXPECT_TRUE(json_nests_deeper_than(std::string(128, '[') + "\"", 127));
}

}  // namespace
}  // namespace corvala::common
