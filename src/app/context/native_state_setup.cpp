#include "app/context/native_state_setup.h"

#include <utility>

#include "backend/service_client.h"
#include "backend/service_origin.h"
#include "common/try.h"
#include "export/export_cache.h"
#include "lifecycle/managed_data.h"
#include "secure_store/device_identity.h"
#include "secure_store/recovery_credentials.h"
#include "secure_store/scopes.h"
#include "secure_store/session_purge.h"

namespace corvala::app {
namespace {

// What the local clean-up of this machine works on.
lifecycle::ManagedData managed_data(const PlatformServices& services, const NativeSetupInputs& inputs) {
  lifecycle::ManagedData data;
  data.kept_scopes = services.managed_scopes;
  data.credential_store = inputs.credential_store;
  data.browsing_data.run_on_main = [post = inputs.host.post_to_main](std::function<void()> work) {
    post(std::move(work));
    return true;
  };
  data.browsing_data.clear_main_web_view = inputs.host.clear_browsing_data;
  data.clean_export_cache = [dir = services.install_dir] {
    return exports::clean_export_cache(exports::export_job_registry(), dir);
  };
  data.install_dir = services.install_dir;
  return data;
}

std::shared_ptr<PlatformServices> make_platform_services(const NativeSetupInputs& inputs,
                                                         std::filesystem::path install_dir,
                                                         const std::string& lifecycle_scope,
                                                         const std::string& device_scope,
                                                         secure_store::SharedSlot device_slot) {
  auto services = std::make_shared<PlatformServices>();
  services->host = inputs.host;
  services->install_dir = std::move(install_dir);
  services->managed_scopes = {lifecycle_scope, device_scope};
  services->device_slot = std::move(device_slot);

  // The operations hold what they work on, not the object, so the object owns no cycle.
  auto store = inputs.credential_store;
  services->restore_device_record = [dir = services->install_dir, slot = services->device_slot](std::string_view id) {
    return secure_store::restore_device_record(dir, slot, id);
  };
  services->check_recovery_scope = [store](std::string_view scope) {
    return secure_store::open_recovery_slot(store, scope);
  };
  services->has_any_recovery_credential = [store] { return secure_store::has_recovery_credentials(store); };
  services->clear_managed_data = [data = managed_data(*services, inputs)] {
    return lifecycle::clear_managed_data(data);
  };
  return services;
}

}  // namespace

NativeState setup_native_state(const NativeSetupInputs& inputs) {
  // 1. The service address.
  auto base = CORVALA_TRY(backend::parse_service_base_url(inputs.service_address));

  // 2. The install data directory: resolved here, created when the device identifier is prepared.
  const auto local_data = inputs.host.local_data_folder ? inputs.host.local_data_folder() : std::nullopt;
  if (!local_data || local_data->empty()) return std::unexpected(std::string(install_dir_unavailable_text));
  std::filesystem::path install_dir = *local_data / inputs.application_identifier;

  // 3. and 4. The device and lifecycle scopes.
  const std::string device_scope =
      secure_store::derive_device_scope(inputs.application_identifier, base.base_address());
  const std::string lifecycle_scope =
      secure_store::derive_lifecycle_scope(base.origin(), inputs.application_identifier);

  // 5. and 6. Their slots.
  auto lifecycle_slot = CORVALA_TRY(secure_store::open_session_slot(inputs.credential_store, lifecycle_scope));
  auto device_slot = CORVALA_TRY(secure_store::open_device_slot(inputs.credential_store, device_scope));

  // 7. The device identity; a failure restricts the context instead of stopping the set-up.
  std::optional<secure_store::DeviceIdentity> identity;
  if (auto device_id = secure_store::prepare_device_identity(install_dir, device_slot)) {
    identity = secure_store::DeviceIdentity{platform_word, std::move(*device_id)};
  }
  const bool identity_failed = !identity;

  // 8. The login-state slot: persistent with an identity, in memory for this process without one.
  secure_store::SharedSlot login_slot;
  if (identity) {
    auto slot = CORVALA_TRY(secure_store::open_session_slot(
        inputs.credential_store, secure_store::derive_login_scope(base.origin(), platform_word, identity->deviceId)));
    login_slot = std::move(slot);
  } else {
    login_slot = secure_store::memory_login_slot();
  }

  // 9. The client, holding the identity and the login slot from now on.
  auto client =
      CORVALA_TRY(backend::build_service_client(inputs.service_address, std::move(identity), std::move(login_slot),
                                                backend::ServiceClientOptions{.transport = inputs.transport}));
  std::shared_ptr<backend::ServiceClient> shared_client = std::move(client);
  shared_client->lifecycle_hold.store(identity_failed, std::memory_order_seq_cst);

  // 10. and 11. The platform services and the context.
  auto services = make_platform_services(inputs, std::move(install_dir), lifecycle_scope, device_scope, device_slot);
  secure_store::LifecycleRecordStore lifecycle_store{lifecycle_scope, std::move(lifecycle_slot)};
  return new_native_context(std::move(shared_client), platform_word, std::move(lifecycle_store), std::move(services),
                            identity_failed);
}

}  // namespace corvala::app
