#include "backend/reply_ending.h"

#include "backend/session_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace corvala::backend {
namespace {

using namespace std::string_literals;

// A body that is JSON up to a NUL byte, and anything after it, is no JSON text: the reply reader must
// not take the part before the NUL for the whole reply.
TEST(ReplyEnding, ABodyCutByANulByteEndsNothing) {
  struct Case {
    std::string body;
    std::uint16_t status;
    bool is_status_get;
  };
  const Case cases[] = {
      {R"({"code":"ACCOUNT_DELETED"})"s + '\0' + R"(,"x":1})", 403, false},
      {R"({"code":"ACCOUNT_DELETION_PENDING"})"s + '\0' + std::string(200, '['), 200, false},
      {R"({"authenticated":false})"s + '\0' + "junk", 200, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_reply_json(c.body), std::nullopt) << c.body;
    EXPECT_EQ(what_ended(NativeResponse{c.status, "application/json", c.body}, c.is_status_get), Ended::nothing)
        << c.body;
  }
}

// The code is read as JSON reads it, however the text spells it; a text that names it nowhere, or not as
// the object's own "code", ends nothing.
TEST(ReplyEnding, TheCodeIsReadHoweverItIsSpelled) {
  struct Case {
    std::string body;
    Ended ended;
  };
  const Case cases[] = {
      {R"({"code":"ACCOUNT_DELETED"})", Ended::account},
      {R"({"error":"x","code":"ACCOUNT_DELETION_PENDING"})", Ended::account},
      {R"({"code":"\u0041CCOUNT_DELETED"})", Ended::account},
      {R"({"code":"ACCOUNT\u005fDELETION_PENDING"})", Ended::account},
      {R"({"code":"ACCOUNT\u005FDELETED"})", Ended::account},
      {R"({"code":"\u0041\u0043\u0043\u004f\u0055\u004e\u0054\u005f\u0044\u0045\u004c\u0045\u0054\u0045\u0044"})",
       Ended::account},
      {R"({"code":"ACCOUNT_DELETE"})", Ended::nothing},
      {R"({"code":"\u0041CCOUNT_DELETE"})", Ended::nothing},
      {R"({"task":{"code":"ACCOUNT_DELETED"}})", Ended::nothing},
      {R"({"result":"ACCOUNT_DELETED 说明"})", Ended::nothing},
      {R"(["ACCOUNT_DELETED"])", Ended::nothing},
      {R"({"result":")" + std::string(1 << 20, 'x') + R"("})", Ended::nothing},
      // Half a surrogate pair elsewhere costs only its own character, read as U+FFFD.
      {R"({"code":"ACCOUNT_DELETED","error":"已注销\ud83d"})", Ended::account},
      {R"({"result":"\udc00\ud83d","code":"ACCOUNT_DELETION_PENDING"})", Ended::account},
      {R"({"code":"ACCOUNT_DELETED\ud83d"})", Ended::nothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(what_ended(NativeResponse{200, "application/json", c.body}, false), c.ended) << c.body.substr(0, 80);
    EXPECT_EQ(what_ended(NativeResponse{403, "application/json", c.body}, true), c.ended) << c.body.substr(0, 80);
  }
}

}  // namespace
}  // namespace corvala::backend
