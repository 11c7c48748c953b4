/*
 * Turns the configured address and the optional device identity into the shared service client,
 * stopping with the failure text if the address or the HTTP client fails. The login session is
 * bound to a scope derived from origin, platform and device id.
 */
#include "backend/service_client.h"

#include "common/try.h"
#include "secure_store/scopes.h"

namespace corvala::backend {

std::expected<std::shared_ptr<ServiceClient>, std::string> build_service_client(
    std::string_view address, std::optional<secure_store::DeviceIdentity> device, secure_store::SharedSlot login_slot,
    ServiceClientOptions options) {
  auto base_url = CORVALA_TRY(parse_service_base_url(address));
  auto http_client = common::HttpsClient::create(std::move(options.transport), options.limits);
  if (!http_client) return std::unexpected(std::string("无法初始化安全连接"));

  // These views may borrow text from `device`, so the scope must be derived before `device` is
  // moved into the client.
  const std::string_view platform = device ? std::string_view(device->platform) : diagnostic_platform;
  const std::string_view device_id = device ? std::string_view(device->deviceId) : unsupported_device;
  auto client = std::make_shared<ServiceClient>();
  client->session.login_scope = secure_store::derive_login_scope(base_url.origin(), platform, device_id);
  client->session.slot = std::move(login_slot);
  client->session.clock = std::move(options.clock);
  client->base_url = std::move(base_url);
  client->device = std::move(device);
  client->http_client = std::move(*http_client);
  return client;
}

}  // namespace corvala::backend
