#pragma once
// One installation as the lifecycle commands see it, built over a given credential store and talking
// to the test TLS server. A new installation over the same store is the same machine after a restart.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/service_client.h"
#include "common/https_client.h"
#include "lifecycle/hooked_store.h"
#include "lifecycle/lifecycle_context.h"
#include "lifecycle/managed_data.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::test {

inline constexpr const char* device_id = "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";
inline constexpr const char* account_id = "6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a";
inline constexpr const char* session_token = "tok_EN-0123456789abcdef";

// The window's thread as the host runs it: work handed to it runs there, one piece after another.
class FakeMainThread {
 public:
  FakeMainThread();
  ~FakeMainThread();
  // False once the loop has ended, like a host whose main loop is gone.
  bool post(std::function<void()> work);
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

// How the web view answers a request to clear its browsing data.
enum class WebViewBehaviour { clears, fails, window_closed, never_answers, drops_answer };

struct Service {
  std::string address;
  common::TransportSettings transport;
};

class TestInstallation {
 public:
  TestInstallation(std::shared_ptr<credentials::CredentialStore> inner_store, Service service,
                   std::filesystem::path install_dir);
  ~TestInstallation();

  std::shared_ptr<HookedStore> store;
  std::string lifecycle_scope;
  std::string device_scope;
  std::string login_scope;
  std::shared_ptr<backend::ServiceClient> client;
  std::mutex lifecycle_lock;
  bool recovery_required = false;
  std::atomic<bool> restart_required{false};
  std::atomic<bool> verification_pending{false};
  std::filesystem::path install_dir;

  WebViewBehaviour web_view = WebViewBehaviour::clears;
  std::chrono::milliseconds web_view_limit{30'000};
  std::function<std::expected<void, std::string>()> clean_export_cache = [] {
    return std::expected<void, std::string>();
  };
  std::vector<std::string> kept_scopes;  // the lifecycle scope, then the device scope
  std::atomic<int> web_view_clearings{0};
  std::function<void()> on_web_view_clearing;  // runs on the main thread as each clearing starts

  lifecycle::ManagedData managed_data();
  lifecycle::LifecycleContext context();

  secure_store::LifecycleRecordStore record_store() const;
  std::expected<secure_store::LifecycleRecord, std::string> record() const;
  void store_record(const secure_store::LifecycleRecord& record) const;

  std::string lifecycle_target() const;
  std::string login_target() const;
  std::string recovery_proof_target(const std::string& account) const;
  // Signs in with the account bound to the stored login state, as a finished sign-in leaves it.
  void sign_in();

 private:
  std::vector<lifecycle::BrowsingDataDone> unanswered_;  // touched on the main thread only
  FakeMainThread main_thread_;                           // ends (joined) before the members above
};

}  // namespace corvala::test
