#include "backend/reply_ending.h"

#include "backend/session_reply.h"

namespace corvala::backend {

Ended what_ended(const NativeResponse& reply, bool is_status_get) {
  const auto value = parse_reply_json(reply.bytes);
  if (value && value->is_object()) {
    const auto code = value->find("code");
    if (code != value->end() && code->is_string() &&
        (*code == "ACCOUNT_DELETED" || *code == "ACCOUNT_DELETION_PENDING")) {
      return Ended::account;
    }
  }
  if (reply.status == 401) return Ended::session;
  if (is_status_get && reply_says_signed_out(value)) return Ended::session;
  return Ended::nothing;
}

}  // namespace corvala::backend
