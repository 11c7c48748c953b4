// How an account operation learns whose session it runs in: the reply to GET "/api/me", normalised, then
// its account read and checked. Input: two bytes of status (big-endian), then the body. An account is
// taken only from a 2xx JSON reply and passes the account check; a refused 2xx reply becomes
// OUTCOME_UNKNOWN, any other reply keeps its status.

#include <nlohmann/json.hpp>

#include "backend/native_replies.h"
#include "backend/session_check.h"
#include "backend/session_reply.h"
#include "fuzz_support.h"
#include "json_reply_input.h"

using namespace corvala::backend;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = corvala::fuzz::json_reply_of(data, size);
  if (!input) return 0;
  const NativeResponse& reply = *input;
  const bool success = reply.status >= 200 && reply.status <= 299;

  auto account = read_session_account_reply(reply);
  if (!account) {
    const NativeResponse& answer = account.error();
    require(answer == outcome_unknown_reply() || (!success && answer.status == reply.status),
            "a refusal with another status");
    return 0;
  }
  require(success, "an account taken from a reply outside 2xx");
  require(corvala::secure_store::is_valid_session_account(*account), "an account taken that fails the check");
  require(read_reply_account(parse_reply_json(reply.bytes)) == *account, "another account taken than the reply names");
  return 0;
}
