#pragma once
// What the account-lifecycle commands work on: the parts of the application's native context,
// borrowed for the length of one call. The application binds it to its context.

#include <atomic>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "backend/service_client.h"
#include "secure_store/credential_slot.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::lifecycle {

using ClearManagedData = std::function<std::expected<void, std::string>()>;
using CheckRecoveryScope = std::function<std::expected<secure_store::SharedSlot, std::string>(std::string_view scope)>;

struct LifecycleContext {
  std::string_view platform;
  secure_store::LifecycleRecordStore lifecycle_store;
  backend::ServiceClient& client;
  // One permit: a lifecycle command waits for it and holds it for its whole run, always before the
  // login-session lock.
  std::mutex& lifecycle_lock;
  bool recovery_required;
  const std::atomic<bool>& restart_required;
  const std::atomic<bool>& verification_pending;
  // The platform services' clean-up of this machine's managed data.
  ClearManagedData clear_managed_data;
  // The platform services' opening of a recovery credential slot for a scope.
  CheckRecoveryScope check_recovery_scope;
};

}  // namespace corvala::lifecycle
