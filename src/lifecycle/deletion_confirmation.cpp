#include "lifecycle/deletion_confirmation.h"

#include <utility>

#include "backend/login_session.h"
#include "backend/native_replies.h"
#include "lifecycle/local_cleanup.h"

namespace corvala::lifecycle {

backend::NativeResponse settle_confirmed_deletion(const LifecycleContext& context, secure_store::LifecycleRecord record,
                                                  backend::NativeResponse confirmed_answer) {
  secure_store::DeletionOperation& deletion = *record.deletion;
  deletion.accepted = true;
  record.cleanupPending = true;
  record.forgetProof = true;
  record.cleanupAccountId = deletion.accountId;
  record.cleanupOwnerUnknown = !record.cleanupAccountId.has_value();
  // The account is gone: no ordinary request may leave from here on, whatever the store does.
  context.client.lifecycle_hold.store(true);

  if (!secure_store::store_lifecycle_record(context.lifecycle_store, record)) {
    // The acceptance is not on record, so at least the login state must not outlive the account.
    (void)backend::reset_login_session(context.client);
    return backend::local_cleanup_pending_reply();
  }
  if (auto cleaned = run_local_cleanup_locked(context); !cleaned) return cleanup_error_reply(cleaned.error());
  return confirmed_answer;
}

}  // namespace corvala::lifecycle
