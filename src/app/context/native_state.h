#pragma once
// The managed state that the set-up builds once and every state-reading command shares.

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context/host_operations.h"
#include "backend/request_gate.h"
#include "backend/service_client.h"
#include "lifecycle/lifecycle_context.h"
#include "secure_store/credential_slot.h"
#include "secure_store/device_identity.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::app {

// Work on this machine that the account lifecycle needs: the state it works on and its table of
// operations, bound to that state when the set-up builds the object.
struct PlatformServices {
  HostOperations host;
  std::filesystem::path install_dir;
  std::vector<std::string> managed_scopes;  // the lifecycle scope, then the device scope
  secure_store::SharedSlot device_slot;     // always present once the set-up built the object

  std::function<std::expected<void, std::string>(std::string_view device_id)> restore_device_record;
  std::function<std::expected<void, std::string>()> clear_managed_data;
  std::function<std::expected<secure_store::SharedSlot, std::string>(std::string_view scope)> check_recovery_scope;
  std::function<std::expected<bool, std::string>()> has_any_recovery_credential;
};

struct NativeContext {
  std::string platform;
  secure_store::LifecycleRecordStore lifecycle_store;
  std::shared_ptr<backend::ServiceClient> client;
  std::shared_ptr<PlatformServices> platform_services;
  // One permit: the lifecycle commands take it before the login-session lock, never after it.
  std::mutex lifecycle_lock;
  // Set once by the set-up: preparing the device identifier failed. Never written again.
  const bool recovery_required;
  std::atomic<bool> restart_required{false};
  std::atomic<bool> verification_pending{false};
  // The request gate's view of the fields above, made once rather than for every request.
  const backend::GateContext gate;

  NativeContext(std::shared_ptr<backend::ServiceClient> client, std::string platform,
                secure_store::LifecycleRecordStore lifecycle_store, std::shared_ptr<PlatformServices> platform_services,
                bool recovery_required);
};

std::shared_ptr<NativeContext> new_native_context(std::shared_ptr<backend::ServiceClient> client, std::string platform,
                                                  secure_store::LifecycleRecordStore lifecycle_store,
                                                  std::shared_ptr<PlatformServices> platform_services,
                                                  bool recovery_required);

// The shared context, or the failure text of the first set-up step that failed.
using NativeState = std::expected<std::shared_ptr<NativeContext>, std::string>;

// The installation's identity as the context's client holds it; nothing when preparing it failed.
std::optional<secure_store::DeviceIdentity> device_identity_of(const NativeContext& context);

// The views of the context that the lifecycle commands and the request gate work on. Both borrow from
// the context, which must outlive them.
lifecycle::LifecycleContext lifecycle_context_of(NativeContext& context);
const backend::GateContext& gate_context_of(const NativeContext& context);

}  // namespace corvala::app
