#pragma once
// The installation's login state: the session cookie, when it lapses and the signed-in account,
// cached here and stored as a `Saved` record in the login-state slot.
//
// Every operation that takes a `LoginSession&` expects its caller to hold the session lock
// (`lock_login_session`). The lock is held for memory and credential-store work only, never
// across network input or output.

#include "common/clock.h"
#include "common/secret_text.h"
#include "secure_store/credential_slot.h"
#include "secure_store/saved.h"

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvala::backend {

struct ServiceClient;

struct LoginSession {
  std::string login_scope;                    // the only scope a stored record may carry
  std::optional<secure_store::Saved> cached;  // authoritative only while `loaded` is set
  secure_store::SharedSlot slot;
  std::uint64_t generation = 0;            // advances whenever the state is cleared or replaced
  bool loaded = false;                     // the slot was consulted, or the state replaced since
  bool clear_pending = false;              // a deletion or replacement began and has not succeeded
  common::Clock clock = common::unix_now;  // whole Unix seconds
};

// Gives access to the session while it holds the session lock; dropping it releases the lock.
class LoginSessionGuard {
 public:
  LoginSessionGuard(std::mutex& mutex, LoginSession& session) : lock_(mutex), session_(&session) {}
  LoginSessionGuard(std::unique_lock<std::mutex> lock, LoginSession& session)
      : lock_(std::move(lock)), session_(&session) {}
  LoginSession& operator*() const { return *session_; }
  LoginSession* operator->() const { return session_; }

 private:
  std::unique_lock<std::mutex> lock_;
  LoginSession* session_;
};

// The lenient reader, for the status query: the cookie header value of the stored state even
// after it expired. "登录状态尚未安全清除" while a clearing is pending.
std::expected<std::optional<common::SecretText>, std::string> stored_login_cookie(LoginSession& session,
                                                                                  std::uint64_t now);

// The strict reader, for every other request: an expired state is forgotten and gives no cookie.
// "登录状态尚未清除，请重试退出或重新登录" while a clearing is pending.
std::expected<std::optional<common::SecretText>, std::string> login_cookie_header(LoginSession& session,
                                                                                  std::uint64_t now);

// The signed-in account of the stored state (lenient reader), when it passes the account check.
std::expected<std::optional<secure_store::SessionAccount>, std::string> current_session_account(LoginSession& session);

// Drops the state and deletes the stored record; `clear_pending` stays set when that fails.
std::expected<void, std::string> forget_login_state(LoginSession& session);

// Replaces the state with the session cookie of a successful sign-in reply.
std::expected<void, std::string> capture_login_state(LoginSession& session,
                                                     const std::vector<common::SecretText>& header_lines,
                                                     std::uint64_t now);

// Binds the signed-in account to the current state, writing it and reading it back.
std::expected<void, std::string> bind_session_account(LoginSession& session, secure_store::SessionAccount account);

// Waits for the session lock of the client.
LoginSessionGuard lock_login_session(ServiceClient& client);

// The session lock when it is free now, for a thread that must not wait for it.
std::optional<LoginSessionGuard> try_lock_login_session(ServiceClient& client);

// Takes the lock and forgets the state.
std::expected<void, std::string> reset_login_session(ServiceClient& client);

}  // namespace corvala::backend
