#include "lifecycle/lifecycle_state.h"

#include <mutex>

#include "backend/native_replies.h"
#include "lifecycle/lifecycle_replies.h"
#include "lifecycle/local_cleanup.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::lifecycle {

backend::NativeResponse native_lifecycle_state(const LifecycleContext& context) {
  std::lock_guard lifecycle(context.lifecycle_lock);
  if (context.recovery_required) return storage_unavailable_reply();

  auto record = secure_store::load_lifecycle_record(context.lifecycle_store);
  if (!record) return storage_unavailable_reply();

  bool cleanup_failed = false;
  if (record->cleanupPending) {
    // A failed retry stays due in the record; its text is not shown here.
    cleanup_failed = !run_local_cleanup_locked(context).has_value();
    record = secure_store::load_lifecycle_record(context.lifecycle_store);
    if (!record) return storage_unavailable_reply();
  }

  const bool restart_required = context.restart_required.load();
  // The verification flag does not hold requests back: the gate handles it on its own.
  context.client.lifecycle_hold.exchange(record->deletion.has_value() || cleanup_failed || restart_required);

  return backend::json_reply({
      {"canVerifyOriginal", false},
      {"cleanupPending", cleanup_failed},
      {"deletionPending", record->deletion.has_value()},
      {"mode", "ready"},
      {"platform", context.platform},
      {"recoveryPending", false},
      {"restartRequired", restart_required},
      {"verificationPending", context.verification_pending.load()},
  });
}

}  // namespace corvala::lifecycle
