/*
 * Assembles the context that the native commands share and hands out the two borrowed views that
 * other subsystems work through. The request gate's view is bound once, while the context is being
 * constructed; the lifecycle view is put together afresh on each call. The gate's clean-up step
 * leads back into the lifecycle code over the same context, so both sides work under one lifecycle
 * lock.
 */
#include "app/context/native_state.h"

#include <utility>

#include "lifecycle/local_cleanup.h"

namespace corvala::app {
namespace {

// Runs while the context is still under construction, so it may use only members that are already
// initialised; it dereferences client at once. The clean-up closure holds a plain reference, so
// the context must stay at one address.
backend::GateContext bind_gate(NativeContext& context) {
  return {
      .client = *context.client,
      .lifecycle_store = context.lifecycle_store,
      .lifecycle_lock = context.lifecycle_lock,
      .recovery_required = context.recovery_required,
      .restart_required = context.restart_required,
      .verification_pending = context.verification_pending,
      .run_local_cleanup =
          [&context](backend::LoginSession& session) {
            return lifecycle::run_local_cleanup(lifecycle_context_of(context), session);
          },
  };
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. gate
// is declared last; moved above client, it would be bound through a pointer not yet set.
NativeContext::NativeContext(std::shared_ptr<backend::ServiceClient> client, std::string platform,
                             secure_store::LifecycleRecordStore lifecycle_store,
                             std::shared_ptr<PlatformServices> platform_services, bool recovery_required)
    : platform(std::move(platform)),
      lifecycle_store(std::move(lifecycle_store)),
      client(std::move(client)),
      platform_services(std::move(platform_services)),
      recovery_required(recovery_required),
      gate(bind_gate(*this)) {}

std::shared_ptr<NativeContext> new_native_context(std::shared_ptr<backend::ServiceClient> client, std::string platform,
                                                  secure_store::LifecycleRecordStore lifecycle_store,
                                                  std::shared_ptr<PlatformServices> platform_services,
                                                  bool recovery_required) {
  return std::make_shared<NativeContext>(std::move(client), std::move(platform), std::move(lifecycle_store),
                                         std::move(platform_services), recovery_required);
}

std::optional<secure_store::DeviceIdentity> device_identity_of(const NativeContext& context) {
  return context.client->device;
}

lifecycle::LifecycleContext lifecycle_context_of(NativeContext& context) {
  return {
      .platform = context.platform,
      .lifecycle_store = context.lifecycle_store,
      .client = *context.client,
      .lifecycle_lock = context.lifecycle_lock,
      .recovery_required = context.recovery_required,
      .restart_required = context.restart_required,
      .verification_pending = context.verification_pending,
      .clear_managed_data = context.platform_services->clear_managed_data,
      .check_recovery_scope = context.platform_services->check_recovery_scope,
  };
}

const backend::GateContext& gate_context_of(const NativeContext& context) { return context.gate; }

}  // namespace corvala::app
