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

}  // namespace
}  // namespace corvala::backend
