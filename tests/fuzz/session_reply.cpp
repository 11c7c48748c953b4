// What the login session reads out of a service reply: the body as JSON and the account it names.
// Input: the reply body. A JSON body is read exactly when it nests no deeper than 127 levels. An account
// is read only from a top-level object's "account" member, as exactly its two strings; a kept account
// passes the account check.

#include <nlohmann/json.hpp>

#include "backend/session_reply.h"
#include "fuzz_support.h"
#include "json_checks.h"

using namespace corvala::backend;
using corvala::fuzz::require;
using nlohmann::json;

namespace {

void check_account(const std::optional<json>& reply) {
  const auto account = read_reply_account(reply);
  const auto kept = keep_valid_account(account);
  require(!kept || (kept == account && corvala::secure_store::is_valid_session_account(*kept)),
          "a kept account that is not the one read or fails the check");
  if (!account) return;
  require(reply && reply->is_object() && reply->contains("account"), "an account read from no account member");
  const json& member = (*reply)["account"];
  if (member.is_object()) {
    require(member.at("id") == json(account->id) && member.at("username") == json(account->username),
            "an account read differently");
  } else {
    require(member.is_array() && member.size() == 2 && member[0] == json(account->id) &&
                member[1] == json(account->username),
            "an account read from another form");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = corvala::fuzz::text_of(data, size);
  const std::optional<json> reply = parse_reply_json(body);
  const json text = corvala::fuzz::parse_json_text(body);
  if (reply) {
    require(*reply == text, "a reply read that is not its JSON text");
    require(!corvala::fuzz::nested_deeper_than(*reply, 127), "a reply read nested deeper than 127");
  } else if (!text.is_discarded()) {
    require(corvala::fuzz::nested_deeper_than(text, 127), "a JSON reply within the limit refused");
  }
  check_account(reply);
  return 0;
}
