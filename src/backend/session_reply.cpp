#include "backend/session_reply.h"

#include "common/json_nesting.h"
#include "common/json_surrogates.h"
#include "common/record_json.h"

namespace corvala::backend {

using secure_store::SessionAccount;

std::optional<SessionAccount> read_reply_account(const std::optional<nlohmann::json>& reply) {
  if (!reply || !reply->is_object()) return std::nullopt;
  auto member = reply->find("account");
  if (member == reply->end()) return std::nullopt;
  const nlohmann::json& account = *member;
  if (account.is_object()) {
    auto id = account.find("id");
    auto username = account.find("username");
    if (id == account.end() || username == account.end() || !id->is_string() || !username->is_string()) {
      return std::nullopt;
    }
    return SessionAccount{id->get<std::string>(), username->get<std::string>()};
  }
  if (account.is_array() && account.size() == 2 && account[0].is_string() && account[1].is_string()) {
    return SessionAccount{account[0].get<std::string>(), account[1].get<std::string>()};
  }
  return std::nullopt;
}

std::optional<SessionAccount> keep_valid_account(std::optional<SessionAccount> account) {
  if (account && !secure_store::is_valid_session_account(*account)) return std::nullopt;
  return account;
}

bool reply_nests_too_deep(std::string_view body) {
  return common::json_nests_deeper_than(body, common::record_json::max_depth);
}

std::optional<nlohmann::json> parse_reply_json(std::string_view body) {
  // Checked on the text first: the parser would otherwise build the whole hostile tree.
  if (reply_nests_too_deep(body)) return std::nullopt;
  // The parser takes a NUL byte for the end of the text and would read what came before it alone; a
  // JSON text holds none, so such a body is not JSON.
  if (body.find('\0') != std::string_view::npos) return std::nullopt;
  const auto mended = common::with_lone_surrogates_replaced(body);
  nlohmann::json value = nlohmann::json::parse(mended ? *mended : body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace corvala::backend
