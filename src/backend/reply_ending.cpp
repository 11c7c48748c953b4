#include "backend/reply_ending.h"

#include "backend/ending_members.h"

namespace corvala::backend {
namespace {

// Whether a JSON text can hold a string that reads as one of the codes that end the account: it holds
// their common start as it is, or an escape (`\u`), the only way to spell one of their letters
// otherwise. Most replies do neither, and a large result is then not read at all.
bool may_name_an_ending_code(std::string_view body) {
  return body.find("ACCOUNT_DELET") != std::string_view::npos || body.find("\\u") != std::string_view::npos;
}

}  // namespace

Ended what_ended(const NativeResponse& reply, bool is_status_get) {
  const bool may_end_account = may_name_an_ending_code(reply.bytes);
  const EndingMembers members = may_end_account || is_status_get ? read_ending_members(reply.bytes) : EndingMembers{};
  if (members.code == "ACCOUNT_DELETED" || members.code == "ACCOUNT_DELETION_PENDING") return Ended::account;
  if (reply.status == 401) return Ended::session;
  if (is_status_get && reply_says_signed_out(members)) return Ended::session;
  return Ended::nothing;
}

}  // namespace corvala::backend
