/*
 * Exercises reading and writing of records as JSON. parse turns text into a Value tree, or gives
 * nothing when the text breaks a rule; match_fields then lines up the values of an object or array
 * with the fields of a Shape, and the read_ functions turn single values into typed results.
 * RecordWriter goes the other way and builds compact text, with success or failure known at
 * finish.
 */
#include "common/record_json.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace corvala::common::record_json {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(RecordJsonParse, WhiteSpaceIsOnlySpaceTabLineFeedAndCarriageReturn) {
  EXPECT_TRUE(parse(" \t\r\n{ \"a\" :\t1 }\r\n "));
  EXPECT_FALSE(parse("\xEF\xBB\xBF{}")) << "byte-order mark";
  EXPECT_FALSE(parse("\f{}"));
  EXPECT_FALSE(parse("\v{}"));
  EXPECT_FALSE(parse("{}\xC2\xA0"));
  EXPECT_FALSE(parse("{} {}")) << "a second value";
  EXPECT_FALSE(parse("{}x"));
  // The explicit length keeps the NUL in the text; without it the string would end there and hold
  // a valid {}.
  EXPECT_FALSE(parse(std::string("{}\0", 3)));
  EXPECT_FALSE(parse(std::string("{}\0{", 4)));
  EXPECT_FALSE(parse(""));
}

TEST(RecordJsonParse, NumbersAreTagged) {
  // The spelling decides the kind, not just the value: plain digits up to 2^64 - 1 are integer,
  // while 1.0, 1e2 and -0 are other_number although they are whole.
  const struct {
    const char* text;
    Value::Kind kind;
  } cases[] = {
      {"0", Value::Kind::integer},
      {"255", Value::Kind::integer},
      {"18446744073709551615", Value::Kind::integer},
      {"18446744073709551616", Value::Kind::other_number},
      {"-0", Value::Kind::other_number},
      {"-1", Value::Kind::other_number},
      {"1.0", Value::Kind::other_number},
      {"1e2", Value::Kind::other_number},
      {"1E0", Value::Kind::other_number},
  };
  for (const auto& c : cases) {
    const auto value = parse(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(value->kind, c.kind) << c.text;
  }
  EXPECT_EQ(parse("18446744073709551615")->integer, 18446744073709551615u);
  // A leading zero or plus sign is not JSON, so there is no value at all, not even other_number.
  EXPECT_FALSE(parse("01"));
  EXPECT_FALSE(parse("+1"));
}

TEST(RecordJsonParse, NestingStopsAt127Levels) {
  EXPECT_TRUE(parse(nested_arrays(127)));
  EXPECT_FALSE(parse(nested_arrays(128)));
  // The object counts as a level: 126 arrays inside it make 127, and 127 make 128.
  EXPECT_TRUE(parse("{\"a\":" + nested_arrays(126) + "}"));
  EXPECT_FALSE(parse("{\"a\":" + nested_arrays(127) + "}"));
}

TEST(RecordJsonParse, KeepsRepeatedMembersAndDecodesEscapes) {
  const auto value = parse(R"({"k":1,"k":null,"\u006b\ud83d\ude00":"a\/b"})");
  ASSERT_TRUE(value);
  // Both k members are kept, since refusing a repeat is left to match_fields.
  ASSERT_EQ(value->members.size(), 3u);
  EXPECT_EQ(value->members[2].first, "k\xF0\x9F\x98\x80");
  EXPECT_EQ(value->members[2].second.text, "a/b");
  EXPECT_FALSE(parse("\"\xC3\x28\"")) << "not UTF-8";
  EXPECT_FALSE(parse(R"("\ud83d")")) << "lone surrogate";
  EXPECT_FALSE(parse("\"a\tb\"")) << "raw control character";
}

// A field is its key and whether it is required; its position here is the index of its value in
// the match result.
constexpr std::array<Field, 3> fields{{{"a", true}, {"b", false}, {"c", false}}};
constexpr std::array<Field, 3> trailing_required{{{"a", true}, {"b", false}, {"c", true}}};

TEST(RecordJsonMatch, ObjectFormMatchesKeysExactlyAndRefusesRepeatedFields) {
  const Shape skip{fields, ExtraKeys::skip};
  const Shape refuse{fields, ExtraKeys::refuse};
  // c comes first in the text but lands at index 2. The unknown x appears twice, which skip lets
  // pass because the ban on repeats covers known fields.
  const auto value = parse(R"({"c":true,"a":1,"x":[1,{"y":2}],"x":3})");
  const auto matched = match_fields(*value, skip);
  ASSERT_TRUE(matched);
  EXPECT_EQ((*matched)[0]->integer, 1u);
  // An absent optional field comes back as a null pointer, which read_flag and
  // read_optional_string accept.
  EXPECT_EQ((*matched)[1], nullptr);
  EXPECT_TRUE((*matched)[2]->boolean);
  EXPECT_FALSE(match_fields(*value, refuse));
  EXPECT_FALSE(match_fields(*parse(R"({"a":1,"a":1})"), skip));
  EXPECT_FALSE(match_fields(*parse(R"({"a":1,"b":null,"b":null})"), skip)) << "repeat with null";
  EXPECT_FALSE(match_fields(*parse(R"({"A":1})"), skip)) << "case-sensitive keys, missing a";
  EXPECT_TRUE(match_fields(*parse(R"({"\u0061":1})"), refuse)) << "keys compared after unescaping";
}

TEST(RecordJsonMatch, ArrayFormNeedsEveryFieldUpToTheLastRequiredOne) {
  const Shape shape{fields, ExtraKeys::refuse};
  EXPECT_TRUE(match_fields(*parse("[1]"), shape));
  EXPECT_TRUE(match_fields(*parse("[1,2,3]"), shape));
  EXPECT_FALSE(match_fields(*parse("[]"), shape));
  EXPECT_FALSE(match_fields(*parse("[1,2,3,4]"), shape));
  const Shape strict{trailing_required, ExtraKeys::refuse};
  // c is required and comes last, so two items are too few; b cannot be left out of an array, but
  // null can fill its place.
  EXPECT_FALSE(match_fields(*parse("[1,2]"), strict));
  EXPECT_TRUE(match_fields(*parse("[1,null,3]"), strict));
  EXPECT_FALSE(match_fields(*parse("\"text\""), shape));
  EXPECT_FALSE(match_fields(*parse("null"), shape));
}

TEST(RecordJsonRead, TypedReadersAreStrict) {
  const auto value = parse(R"([256, 255, "s", null, true, 1])");
  const auto& v = value->items;
  // The second argument is the largest value allowed, itself included: 256 fails and 255 passes.
  EXPECT_FALSE(read_integer(&v[0], 255));
  EXPECT_EQ(read_integer(&v[1], 255), 255u);
  EXPECT_FALSE(read_integer(&v[2], 255));
  EXPECT_FALSE(read_integer(&v[3], 255));
  EXPECT_FALSE(read_integer(nullptr, 255));
  EXPECT_EQ(read_string(&v[2]), "s");
  EXPECT_FALSE(read_string(&v[3]));
  // There are two layers: the outer one says that the reading succeeded, and the inner one is
  // empty for a null or absent value. The number in v[5] fails the outer one.
  EXPECT_EQ(read_optional_string(&v[3]).value(), std::nullopt);
  EXPECT_EQ(read_optional_string(nullptr).value(), std::nullopt);
  EXPECT_FALSE(read_optional_string(&v[5]));
  // This is a success that holds false, unlike the next line, where there is no result.
  EXPECT_EQ(read_flag(nullptr), false);
  EXPECT_FALSE(read_flag(&v[3])) << "null is not a flag";
  EXPECT_EQ(read_flag(&v[4]), true);
  EXPECT_FALSE(read_boolean(&v[5]));
}

TEST(RecordWriter, WritesCompactTextWithMinimalEscapes) {
  // The length 12 below counts the NUL that ends the literal, so its escape is tested too. The
  // slash, 0x7f and the Chinese character come out raw.
  RecordWriter writer;
  writer.begin_object()
      .key("s")
      .string(std::string("\"\\/\b\t\n\f\r\x01\x1f\x7f\0", 12) + "\xE4\xB8\xAD")
      .key("n")
      .integer(18446744073709551615u)
      .key("t")
      .boolean(true)
      .key("o")
      .begin_object()
      .key("z")
      .null()
      .end_object()
      .key("e")
      .optional_string(std::nullopt)
      .end_object();
  EXPECT_EQ(std::move(writer).finish(),
            "{\"s\":\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\\u0000\xE4\xB8\xAD\",\"n\":18446744073709551615,"
            "\"t\":true,\"o\":{\"z\":null},\"e\":null}");
}

TEST(RecordWriter, FailsOnTextThatIsNotUtf8) {
  RecordWriter writer;
  // The bad byte does not break the chain of calls; the failure shows up at finish.
  writer.begin_object().key("s").string("\xFF").end_object();
  EXPECT_FALSE(std::move(writer).finish());
}

}  // namespace
}  // namespace corvala::common::record_json
