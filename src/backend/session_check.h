#pragma once
// Which account the current login session belongs to, established before an account operation is
// sent: the account already bound to the stored state, or the one GET "/api/me" names, bound to
// the state only when the session did not change meanwhile.

#include "backend/native_response.h"
#include "backend/service_client.h"
#include "secure_store/saved.h"

#include <cstdint>
#include <expected>

namespace corvala::backend {

struct VerifiedSession {
  std::uint64_t generation;  // the session generation observed at the start
  secure_store::SessionAccount account;
};

// Whether an account already bound to the stored state is taken as it is, or the service is asked anyway.
enum class AccountCheck { reuse_bound, ask_service };

// The account a GET "/api/me" reply names, when it passes the account check; failure: the reply to
// answer instead (the service's normalised error, OUTCOME_UNKNOWN).
std::expected<secure_store::SessionAccount, NativeResponse> read_session_account_reply(const NativeResponse& reply);

// Never fails: every problem is
// the reply to answer instead (OUTCOME_UNKNOWN, the service's normalised error, NATIVE_SESSION_CHANGED).
// Blocks for the network; call it without holding the session lock.
std::expected<VerifiedSession, NativeResponse> verify_session_account(ServiceClient& client, AccountCheck check);

}  // namespace corvala::backend
