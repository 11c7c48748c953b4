#pragma once
// The local clean-up after an account or a session has ended: marked in the lifecycle record before the
// machine-side work starts and cleared only when all of it succeeded, so an interrupted or failed run
// stays due and is run again by the lifecycle state.

#include <expected>
#include <string>
#include <string_view>

#include "backend/login_session.h"
#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"

namespace corvala::lifecycle {

inline constexpr const char* cleanup_owner_unknown_text = "恢复凭据归属尚未核验，本机清理待完成";

// The clean-up; the caller holds the lifecycle lock and passes the session it holds locked. Sets the
// lifecycle hold (never clears it) and advances the session generation on every run. Failure: the text
// of the first step that failed.
std::expected<void, std::string> run_local_cleanup(const LifecycleContext& context, backend::LoginSession& session);

// The same, taking and releasing the login-session lock itself; the caller holds the lifecycle lock.
std::expected<void, std::string> run_local_cleanup_locked(const LifecycleContext& context);

// The clean-up-pending reply (503 LOCAL_CLEANUP_PENDING, "deletionConfirmed" true) after a confirmed
// deletion whose clean-up failed; the failure's own text is not shown.
backend::NativeResponse cleanup_error_reply(std::string_view failure);

}  // namespace corvala::lifecycle
