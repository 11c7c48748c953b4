/*
 * Finds out which account the current login belongs to, from the stored session or by asking the
 * service. The session is locked only for short reads and the final binding, not during the
 * request. The generation read at the start links these steps.
 */
#include "backend/session_check.h"

#include "backend/login_session.h"
#include "backend/native_replies.h"
#include "backend/request_forwarder.h"
#include "backend/service_reply_normalizer.h"
#include "backend/session_reply.h"
#include "common/try.h"

namespace corvala::backend {

std::expected<secure_store::SessionAccount, NativeResponse> read_session_account_reply(const NativeResponse& reply) {
  auto value = CORVALA_TRY(normalize_service_reply(reply));
  auto account = keep_valid_account(read_reply_account(std::move(value)));
  if (!account) return std::unexpected(outcome_unknown_reply());
  return std::move(*account);
}

std::expected<VerifiedSession, NativeResponse> verify_session_account(ServiceClient& client, AccountCheck check) {
  const std::uint64_t generation = lock_login_session(client)->generation;
  if (check == AccountCheck::reuse_bound) {
    // The lock ends with the lambda, before the request blocks; no bound account falls through to
    // it.
    auto bound = [&] {
      auto session = lock_login_session(client);
      return current_session_account(*session);
    }();
    if (bound && *bound) return VerifiedSession{generation, std::move(**bound)};
  }

  auto reply = send_internal_request(client, generation, "/api/me", "GET", std::nullopt);
  if (!reply) return std::unexpected(outcome_unknown_reply());
  auto account = CORVALA_TRY(read_session_account_reply(*reply));

  auto session = lock_login_session(client);
  // Comparing and binding under one lock leaves no gap for a session change, so the answer to an
  // earlier login is not bound to a later one.
  if (session->generation != generation || !bind_session_account(*session, account)) {
    return std::unexpected(
        lifecycle_error_reply(reply_code::session_changed, reply_text::session_changed, Outcome::known));
  }
  return VerifiedSession{generation, std::move(account)};
}

}  // namespace corvala::backend
