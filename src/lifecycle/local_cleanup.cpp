#include "lifecycle/local_cleanup.h"

#include "backend/native_replies.h"
#include "common/try.h"
#include "secure_store/lifecycle_record.h"
#include "secure_store/recovery_credentials.h"

namespace corvala::lifecycle {

std::expected<void, std::string> run_local_cleanup(const LifecycleContext& context, backend::LoginSession& session) {
  // 1. No ordinary request leaves the machine from here on, until the lifecycle state is recomputed.
  context.client.lifecycle_hold.exchange(true);

  // 2. Requests in flight see a changed session; no cookie is built until the deletion succeeded.
  if (auto forgotten = backend::forget_login_state(session); !forgotten) return forgotten;

  // 3.
  auto record = CORVALA_TRY(secure_store::load_lifecycle_record(context.lifecycle_store));

  // 4. The recovery credentials of a deleted account go too, when the account is known.
  if (record.forgetProof) {
    if (record.cleanupAccountId) {
      const secure_store::RecoveryContext recovery{context.lifecycle_store.scope, context.check_recovery_scope};
      if (auto removed = secure_store::check_recovery_ownership(recovery, *record.cleanupAccountId); !removed) {
        return removed;
      }
      record.cleanupOwnerUnknown = false;
    } else {
      record.cleanupOwnerUnknown = true;
    }
  }

  // 5. Marked as due before anything on the machine is touched.
  record.cleanupPending = true;
  if (auto stored = secure_store::store_lifecycle_record(context.lifecycle_store, record); !stored) return stored;

  // 6.
  if (auto cleared = context.clear_managed_data(); !cleared) return cleared;

  // 7. Recovery credentials without a known owner may still be on the machine: the clean-up stays due.
  if (record.cleanupOwnerUnknown) return std::unexpected(std::string(cleanup_owner_unknown_text));

  // 8.
  record.cleanupPending = false;
  record.sessionScope.reset();
  record.forgetProof = false;
  return secure_store::store_lifecycle_record(context.lifecycle_store, record);
}

std::expected<void, std::string> run_local_cleanup_locked(const LifecycleContext& context) {
  auto session = backend::lock_login_session(context.client);
  return run_local_cleanup(context, *session);
}

backend::NativeResponse cleanup_error_reply(std::string_view) { return backend::local_cleanup_pending_reply(); }

}  // namespace corvala::lifecycle
