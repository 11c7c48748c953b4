#pragma once
// A service client wired to the in-process TLS server and an in-memory credential store, with
// helpers for the replies and login states the gateway tests need.

#include "backend/login_session.h"
#include "backend/request_gate.h"
#include "backend/service_client.h"
#include "platform/credentials/memory_credential_store.h"
#include "secure_store/lifecycle_record.h"
#include "secure_store/scopes.h"
#include "support/tls_test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvala::backend::gateway_test {

inline const secure_store::DeviceIdentity device{"windows", "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a"};
inline const secure_store::SessionAccount alice{"6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a", "alice"};
inline const std::string lifecycle_scope = std::string(64, 'c');
inline constexpr std::uint64_t start_time = 1'700'000'000;

// A token the session accepts: 16 to 256 of A-Z, a-z, 0-9, "-" and "_".
inline std::string token_for(std::size_t n) { return "token-" + std::string(12, 'a') + std::to_string(n); }

// "Set-Cookie" of a sign-in reply that the session accepts.
inline std::string session_set_cookie(const std::string& token, int max_age = 3600) {
  return "Set-Cookie: __Host-corvala_session=" + token +
         "; Path=/; Secure; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(max_age);
}

// Header lines as a reply head holds them.
inline std::vector<common::SecretText> head_lines(const std::vector<std::string>& lines) {
  std::vector<common::SecretText> held;
  for (const std::string& line : lines) held.emplace_back(line);
  return held;
}

// A 200 sign-in reply that sets `token` and names `account`.
inline test::ScriptedReply sign_in_reply(const std::string& token,
                                         const secure_store::SessionAccount& account = alice) {
  test::ScriptedReply reply = test::ScriptedReply::json(
      200, nlohmann::json{{"account", {{"id", account.id}, {"username", account.username}}}, {"token", token}}.dump());
  reply.header_lines.push_back(session_set_cookie(token));
  return reply;
}

inline std::string cookie_of(const std::string& token) { return "__Host-corvala_session=" + token; }

// Whether a mutex is held by some thread, asked from a thread that does not hold it.
inline bool held(std::mutex& mutex) {
  return !std::async(std::launch::async, [&] {
            if (!mutex.try_lock()) return false;
            mutex.unlock();
            return true;
          }).get();
}

// Runs each task given to it on a thread of its own, as the worker pool would. Tasks are handed over
// on the network thread and on task threads, so the threads are kept under a lock.
class TaskThreads {
 public:
  ~TaskThreads() { join(); }

  std::function<void(std::function<void()>)> runner() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      threads_.emplace_back(std::move(task));
    };
  }

  // Waits for every task, and for those they handed over in turn.
  void join() {
    for (;;) {
      std::vector<std::thread> started;
      {
        std::lock_guard lock(mutex_);
        started.swap(threads_);
      }
      if (started.empty()) return;
      for (std::thread& thread : started) thread.join();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

class GatewayTest : public testing::Test {
 protected:
  explicit GatewayTest(std::optional<secure_store::DeviceIdentity> identity = device, common::TimeLimits limits = {}) {
    const std::string login_scope = secure_store::derive_login_scope(
        parse_service_base_url(test::TlsTestServer::service_url()).value().origin(),
        identity ? identity->platform : "diagnostic", identity ? identity->deviceId : "unsupported");
    login_target = std::string(secure_store::session_target_prefix) + login_scope;
    client = build_service_client(test::TlsTestServer::service_url(), identity,
                                  secure_store::open_session_slot(store, login_scope).value(),
                                  {server.transport(), limits, [this] { return now.load(); }})
                 .value();
  }

  // Stores a valid login state as an earlier run would have left it.
  void store_login_state(const std::string& token, std::uint64_t expires,
                         std::optional<secure_store::SessionAccount> account = alice) {
    secure_store::Saved saved{1, client->session.login_scope, "__Host-corvala_session", token, expires, account};
    store->put(login_target, secure_store::serialize_saved(saved).value().view());
  }

  std::optional<std::string> stored_token() {
    auto text = store->peek(login_target);
    if (!text) return std::nullopt;
    return std::string(secure_store::deserialize_saved(*text).value().token.view());
  }

  std::uint64_t generation() { return lock_login_session(*client)->generation; }

  GateContext gate() {
    return GateContext{*client,
                       lifecycle_store,
                       lifecycle_lock,
                       recovery_required,
                       restart_required,
                       verification_pending,
                       [this](LoginSession& session) { return cleanup(session); }};
  }

  secure_store::LifecycleRecord record() { return secure_store::load_lifecycle_record(lifecycle_store).value(); }

  test::TlsTestServer server;
  std::shared_ptr<credentials::MemoryCredentialStore> store = std::make_shared<credentials::MemoryCredentialStore>();
  std::atomic<std::uint64_t> now{start_time};
  std::string login_target;
  std::shared_ptr<ServiceClient> client;

  secure_store::LifecycleRecordStore lifecycle_store{lifecycle_scope,
                                                     secure_store::open_session_slot(store, lifecycle_scope).value()};
  std::mutex lifecycle_lock;
  bool recovery_required = false;
  std::atomic<bool> restart_required{false};
  std::atomic<bool> verification_pending{false};
  // The local clean-up seam; tests replace it to watch or fail it.
  std::function<std::expected<void, std::string>(LoginSession&)> cleanup = [](LoginSession&) {
    return std::expected<void, std::string>{};
  };
};

// What a reply of the service ends on this device, as a case of the ending rules expects it.
enum class Ends { nothing, account, session };

}  // namespace corvala::backend::gateway_test
