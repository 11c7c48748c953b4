// The members that say what a reply ends, read from the top level of its body without a tree: as a
// JSON reader reads them, and, in a body nested deeper than a reply may, from what comes before that.

#include "backend/ending_members.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace corvala::backend {
namespace {

using namespace std::chrono_literals;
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
      // Within the limit the whole text is read, the end included.
      {R"({"code":"ACCOUNT_DELETED","x":)" + arrays(126) + "} x", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const MembersCase& c : cases) expect_members(c);
}

// A body that nests deeper than a reply may is read up to its first array or object too deep, and
// no further: what its top level said before counts, what follows is never looked at.
TEST(EndingMembers, OfABodyNestedTooDeepAreThoseBeforeItsFirstLevelTooMany) {
  const MembersCase cases[] = {
      {R"({"code":"ACCOUNT_DELETED","details":)" + arrays(200) + "}", "ACCOUNT_DELETED", std::nullopt},
      {R"({"authenticated":false,"details":{"a":)" + arrays(5000) + "}}", std::nullopt, false},
      {R"({"code":"ACCOUNT_DELETION_PENDING","x":)" + std::string(127, '[') + " not json", "ACCOUNT_DELETION_PENDING",
       std::nullopt},
      {R"({"details":)" + arrays(200) + R"(,"code":"ACCOUNT_DELETED","authenticated":false})", std::nullopt,
       std::nullopt},
      {R"({"code":"ACCOUNT_DELETED" "x":)" + arrays(200) + "}", std::nullopt, std::nullopt},
      {arrays(300), std::nullopt, std::nullopt},
  };
  for (const MembersCase& c : cases) expect_members(c);
}

TEST(EndingMembers, StopAtOnceInEightMebibytesOfBrackets) {
  const std::string hostile = R"({"authenticated":false,"x":)" + std::string(8 << 20, '[');
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(read_ending_members(hostile).authenticated, false);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
}

}  // namespace
}  // namespace corvala::backend
