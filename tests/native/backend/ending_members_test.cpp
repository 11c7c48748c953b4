// The members that say what a reply ends, read from the top level of its body without a tree: as a
// JSON reader reads them, however deep the body nests.

#include "backend/ending_members.h"

#include <gtest/gtest.h>

#include <string>

namespace corvala::backend {
namespace {

using namespace std::string_literals;

struct MembersCase {
  std::string body;
  std::optional<std::string> code;
  std::optional<bool> authenticated;
};

void expect_members(const MembersCase& c) {
  const EndingMembers members = read_ending_members(c.body);
  EXPECT_EQ(members.code, c.code) << c.body.substr(0, 100);
  EXPECT_EQ(members.authenticated, c.authenticated) << c.body.substr(0, 100);
  EXPECT_EQ(reply_says_signed_out(members), c.authenticated == false) << c.body.substr(0, 100);
}

std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(EndingMembers, TakeTheFlagOnlyAsABooleanAndTheCodeOnlyAsATextOfTheTopLevelObject) {
  const MembersCase cases[] = {
      {R"({"authenticated":true})", std::nullopt, true},
      {R"({"authenticated":false})", std::nullopt, false},
      {R"({"code":"ACCOUNT_DELETED","error":"x"})", "ACCOUNT_DELETED", std::nullopt},
      {R"({"code":"\u0041CCOUNT_DELETED"})", "ACCOUNT_DELETED", std::nullopt},
      {R"({"\u0063ode":"ACCOUNT_DELETED","authentic\u0061ted":false})", "ACCOUNT_DELETED", false},
      {R"({"authenticated":null,"code":null})", std::nullopt, std::nullopt},
      {R"({"authenticated":"false","code":1})", std::nullopt, std::nullopt},
      {R"({"authenticated":0,"code":["ACCOUNT_DELETED"]})", std::nullopt, std::nullopt},
      {R"({"authenticated":{},"code":{"code":"ACCOUNT_DELETED"}})", std::nullopt, std::nullopt},
      {R"({"task":{"authenticated":false,"code":"ACCOUNT_DELETED"}})", std::nullopt, std::nullopt},
      {R"([{"authenticated":false,"code":"ACCOUNT_DELETED"}])", std::nullopt, std::nullopt},
      {R"({})", std::nullopt, std::nullopt},
      {R"(false)", std::nullopt, std::nullopt},
      // A repeated key counts with its last value, as the JSON reader keeps it.
      {R"({"code":"ACCOUNT_DELETED","code":"OTHER","authenticated":true,"authenticated":false})", "OTHER", false},
      {R"({"code":"ACCOUNT_DELETED","code":{}})", std::nullopt, std::nullopt},
      // Half a surrogate pair is read as U+FFFD, in a member's text or its key alike.
      {R"({"authenticated":false,"result":"\ud83d"})", std::nullopt, false},
      {R"({"\udc00":1,"code":"ACCOUNT_DELETED\ud800"})", "ACCOUNT_DELETED\xEF\xBF\xBD", std::nullopt},
  };
  for (const MembersCase& c : cases) expect_members(c);
}

TEST(EndingMembers, AreNoneOfABodyThatIsNotJson) {
  const MembersCase cases[] = {
      {"not json", std::nullopt, std::nullopt},
      {R"({"authenticated":false,"code":"ACCOUNT_DELETED")", std::nullopt, std::nullopt},
      {R"({"authenticated":false,"code":"ACCOUNT_DELETED"} x)", std::nullopt, std::nullopt},
      {R"({"authenticated":false,"code":"ACCOUNT_DELETED"})"s + '\0', std::nullopt, std::nullopt},
      {R"({"authenticated":false,"code":"ACCOUNT_DELETED"} /* note */)", std::nullopt, std::nullopt},
      {R"({"code":"ACCOUNT_DELETED","x":)" + arrays(126) + "} x", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const MembersCase& c : cases) expect_members(c);
}

// However deep a body nests, it is read to its end and judged whole: what follows the deep part counts
// as much as what came before it, and a body that stops being JSON anywhere ends nothing.
TEST(EndingMembers, OfADeepBodyAreThoseOfTheWholeBody) {
  const std::string deep = arrays(200);
  const MembersCase cases[] = {
      // Deep and valid, the deep part beside the members, before or after them.
      {R"({"code":"ACCOUNT_DELETED","details":)" + deep + "}", "ACCOUNT_DELETED", std::nullopt},
      {R"({"authenticated":false,"details":{"a":)" + arrays(5000) + "}}", std::nullopt, false},
      {R"({"details":)" + deep + R"(,"code":"ACCOUNT_DELETED","authenticated":false})", "ACCOUNT_DELETED", false},
      // Deep inside a member: its value is neither a text nor a flag.
      {R"({"code":)" + deep + R"(,"authenticated":)" + deep + "}", std::nullopt, std::nullopt},
      {R"({"authenticated":false,"code":["ACCOUNT_DELETED",)" + deep + "]}", std::nullopt, false},
      // A repeated member counts with its last value, on whichever side of the deep part it stands.
      {R"({"code":"ACCOUNT_DELETED","x":)" + deep + R"(,"code":"OTHER"})", "OTHER", std::nullopt},
      {R"({"authenticated":false,"x":)" + deep + R"(,"authenticated":true})", std::nullopt, true},
      {R"({"code":"ACCOUNT_DELETED","code":)" + deep + "}", std::nullopt, std::nullopt},
      {R"({"code":"OTHER","x":)" + deep + R"(,"code":"ACCOUNT_DELETION_PENDING"})", "ACCOUNT_DELETION_PENDING",
       std::nullopt},
      // Not JSON after the deep part: cut short, other text after it, or broken before it.
      {R"({"code":"ACCOUNT_DELETION_PENDING","x":)" + std::string(200, '[') + " not json", std::nullopt, std::nullopt},
      {R"({"authenticated":false,"x":)" + deep, std::nullopt, std::nullopt},
      {R"({"code":"ACCOUNT_DELETED","x":)" + deep + "}<html><body>Bad Gateway</body></html>", std::nullopt,
       std::nullopt},
      {R"({"code":"ACCOUNT_DELETED","x":)" + deep + ",}", std::nullopt, std::nullopt},
      {R"({"code":"ACCOUNT_DELETED" "x":)" + deep + "}", std::nullopt, std::nullopt},
      {R"([{"code":"ACCOUNT_DELETED"},)" + deep + "]", std::nullopt, std::nullopt},
      {arrays(300), std::nullopt, std::nullopt},
  };
  for (const MembersCase& c : cases) expect_members(c);
}

// Eight mebibytes, the most a reply may hold, nested as deep as they can: read to the end all the
// same, with one bit kept per level.
TEST(EndingMembers, OfEightMebibytesNestedMillionsDeepAreReadToTheirEnd) {
  constexpr std::size_t eight_mib = std::size_t{8} << 20;
  const std::string head = R"({"authenticated":false,"x":)";
  const std::string tail = R"(,"authenticated":true})";
  const std::size_t levels = (eight_mib - head.size() - tail.size()) / 2;
  const std::string valid = head + std::string(levels, '[') + std::string(levels, ']') + tail;
  ASSERT_LE(valid.size(), eight_mib);
  EXPECT_EQ(read_ending_members(valid).authenticated, true);
  EXPECT_EQ(read_ending_members(head + std::string(eight_mib - head.size(), '[')).authenticated, std::nullopt);
}

}  // namespace
}  // namespace corvala::backend
