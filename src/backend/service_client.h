#pragma once
// The native core's one client of the service, built once at set-up and shared by every command.

#include "backend/lifecycle_record_reads.h"
#include "backend/login_session.h"
#include "backend/service_origin.h"
#include "common/clock.h"
#include "common/https_client.h"
#include "secure_store/credential_slot.h"
#include "secure_store/device_identity.h"

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::backend {

struct ServiceClient {
  ServiceBaseUrl base_url;
  std::optional<secure_store::DeviceIdentity> device;
  std::shared_ptr<common::HttpsClient> http_client;
  // The login session, touched only through `lock_login_session`.
  std::mutex session_lock;
  LoginSession session;
  // When set, only the companion policy's requests are sent. Nothing in this system sets it.
  bool companion_policy_enabled = false;
  // While set, the interface's requests are refused.
  std::atomic<bool> lifecycle_hold{false};
  // The gate's reads of the lifecycle record, shared between requests that arrive together.
  LifecycleRecordReads lifecycle_reads;
};

// How the client reaches the network and reads the time. Tests replace the transport and the
// limits; the application passes its transport settings and keeps the rest.
struct ServiceClientOptions {
  common::TransportSettings transport{};
  common::TimeLimits limits{};  // 30 s total, 10 s connect
  common::Clock clock = common::unix_now;
};

// Platform and device texts of the login scope when the installation has no device identity.
inline constexpr std::string_view diagnostic_platform = "diagnostic";
inline constexpr std::string_view unsupported_device = "unsupported";

// Fails with the address's message, or "无法初始化安全连接" when the HTTP client cannot be built.
std::expected<std::shared_ptr<ServiceClient>, std::string> build_service_client(
    std::string_view address, std::optional<secure_store::DeviceIdentity> device, secure_store::SharedSlot login_slot,
    ServiceClientOptions options = {});

}  // namespace corvala::backend
