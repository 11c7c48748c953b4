/*
 * Keeps the cached login and its stored record in step. The first reader loads the slot, a sign-in
 * replaces the state, binding adds the account to it, and forgetting clears both copies. Clearing
 * and replacing mark the state as pending before they touch the slot, so if the slot fails,
 * readers report an error until a later forget or sign-in succeeds.
 */
#include "backend/login_session.h"

#include "backend/service_client.h"
#include "backend/session_cookie.h"
#include "common/tokens.h"
#include "common/try.h"

#include <limits>

namespace corvala::backend {
namespace {

using secure_store::Saved;
using secure_store::SessionAccount;

constexpr const char* lenient_clear_pending = "登录状态尚未安全清除";
constexpr const char* strict_clear_pending = "登录状态尚未清除，请重试退出或重新登录";
constexpr const char* record_not_serialisable = "登录状态格式无效";
constexpr const char* account_invalid = "服务端账号身份无效";
constexpr const char* session_gone = "当前会话已经失效";
constexpr const char* account_mismatch = "会话账号身份不一致";
constexpr const char* binding_not_serialisable = "账号归属保存失败";
constexpr const char* binding_not_read_back = "账号归属尚未安全保存";

// Stops at the maximum instead of wrapping: with a = max - 5 and b = 10, a exceeds max - 10, so
// the result is max. A wrapped sum would look like a time long past.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

enum class Strength { lenient, strict };

// Both strengths refuse an expiry further ahead than a sign-in made now could give. They differ
// only on lapsed records: with expires equal to now, lenient accepts and strict does not.
bool passes(const LoginSession& session, const Saved& saved, std::uint64_t now, Strength strength) {
  const bool lenient = saved.version == 1 && saved.scope == session.login_scope && is_session_cookie_name(saved.name) &&
                       common::is_valid_token_text(saved.token.view()) && saved.expires >= 1 &&
                       saved.expires <= saturating_add(now, max_login_seconds);
  return strength == Strength::lenient ? lenient : lenient && now < saved.expires;
}

// Starts clearing: from here on no state is used until the deletion succeeds.
void begin_clearing(LoginSession& session) {
  ++session.generation;
  session.cached.reset();
  // Counts as consulted, so once the deletion succeeds readers see a signed-out state without
  // reading the slot again.
  session.loaded = true;
  session.clear_pending = true;
}

std::expected<void, std::string> delete_stored(LoginSession& session) {
  if (auto removed = session.slot->remove(); !removed) return removed;
  session.clear_pending = false;
  return {};
}

// Consults the slot once per process; an unreadable or invalid stored state is deleted.
std::expected<void, std::string> load(LoginSession& session, std::uint64_t now, Strength strength) {
  // A failed read returns here with `loaded` still false, so the next reader tries the slot again;
  // nothing is deleted.
  auto stored = CORVALA_TRY(session.slot->read());
  if (stored) {
    auto saved = secure_store::deserialize_saved(stored->view());
    if (saved && passes(session, *saved, now, strength)) {
      session.cached = std::move(*saved);
    } else {
      begin_clearing(session);
      if (auto deleted = delete_stored(session); !deleted) return deleted;
    }
  }
  // Reached for an empty slot too, which is then remembered as signed out.
  session.loaded = true;
  return {};
}

std::optional<common::SecretText> cookie_of(const LoginSession& session) {
  if (!session.cached) return std::nullopt;
  common::SecretText header;
  header.reserve(session.cached->name.size() + 1 + session.cached->token.size());
  header.append(session.cached->name).append("=").append(session.cached->token.view());
  return header;
}

}  // namespace

std::expected<std::optional<common::SecretText>, std::string> stored_login_cookie(LoginSession& session,
                                                                                  std::uint64_t now) {
  // Must come before the `loaded` test: clearing sets `loaded` and empties the cache, so without
  // this a failed deletion would pass for a plain signed-out state.
  if (session.clear_pending) return std::unexpected(lenient_clear_pending);
  if (!session.loaded) {
    if (auto loaded = load(session, now, Strength::lenient); !loaded) return std::unexpected(std::move(loaded.error()));
  }
  return cookie_of(session);
}

std::expected<std::optional<common::SecretText>, std::string> login_cookie_header(LoginSession& session,
                                                                                  std::uint64_t now) {
  if (session.clear_pending) return std::unexpected(strict_clear_pending);
  if (!session.loaded) {
    if (auto loaded = load(session, now, Strength::strict); !loaded) return std::unexpected(std::move(loaded.error()));
  }
  // Still needed after a strict load, since the record may have lapsed in the cache or been loaded
  // by the lenient reader. If the deletion fails, the caller gets that error instead of an empty
  // result.
  if (session.cached && session.cached->expires <= now) {
    CORVALA_TRY(forget_login_state(session));
    return std::nullopt;
  }
  return cookie_of(session);
}

std::expected<std::optional<SessionAccount>, std::string> current_session_account(LoginSession& session) {
  // Called for its effects, loading the slot and refusing while a clearing is pending; the cookie
  // itself is dropped.
  CORVALA_TRY(stored_login_cookie(session, session.clock()));
  if (session.cached && session.cached->account && secure_store::is_valid_session_account(*session.cached->account)) {
    return session.cached->account;
  }
  return std::nullopt;
}

std::expected<void, std::string> forget_login_state(LoginSession& session) {
  // Works while a clearing is already pending, which makes it the retry after a failed deletion.
  begin_clearing(session);
  return delete_stored(session);
}

std::expected<void, std::string> capture_login_state(LoginSession& session,
                                                     const std::vector<common::SecretText>& header_lines,
                                                     std::uint64_t now) {
  auto cookie = CORVALA_TRY(read_session_cookie(header_lines));
  Saved saved;
  saved.version = 1;
  saved.scope = session.login_scope;
  saved.name = std::move(cookie.name);
  saved.token = std::move(cookie.token);
  // The cap keeps the record within the limit that `passes` applies on the next load. With now =
  // 1000 and an age of 60 under the cap, it expires at 1060.
  saved.expires = saturating_add(now, std::min(cookie.max_age, max_login_seconds));
  auto text = secure_store::serialize_saved(saved);
  if (!text) return std::unexpected(record_not_serialisable);

  // Everything that can fail without the slot is done by now, so a reply with no usable cookie
  // leaves the earlier login untouched. From here a failed write leaves the state pending.
  begin_clearing(session);
  if (auto written = session.slot->write(text->view()); !written) return written;
  session.cached = std::move(saved);
  session.clear_pending = false;
  return {};
}

std::expected<void, std::string> bind_session_account(LoginSession& session, SessionAccount account) {
  if (!secure_store::is_valid_session_account(account)) return std::unexpected(account_invalid);
  auto cookie = CORVALA_TRY(login_cookie_header(session, session.clock()));
  if (!cookie || !session.cached) return std::unexpected(session_gone);

  // Edits a copy, so any failure below leaves the cached login and its account as they were.
  Saved updated = session.cached->clone();
  if (updated.account) {
    // An account, once bound, keeps its id; only the username may change. The same id and username
    // return without a write.
    if (updated.account->id != account.id) return std::unexpected(account_mismatch);
    if (updated.account->username == account.username) return {};
  }
  updated.account = std::move(account);
  auto text = secure_store::serialize_saved(updated);
  if (!text) return std::unexpected(binding_not_serialisable);
  if (auto written = session.slot->write(text->view()); !written) return written;
  // The cache takes the account only after the slot returns exactly the text written. `generation`
  // stays put, as the cookie is unchanged.
  auto read_back = CORVALA_TRY(session.slot->read());
  if (!read_back || *read_back != *text) return std::unexpected(binding_not_read_back);
  session.cached = std::move(updated);
  return {};
}

// The mutex is not recursive: a thread that still holds a guard must not call this or
// `reset_login_session`.
LoginSessionGuard lock_login_session(ServiceClient& client) {
  return LoginSessionGuard(client.session_lock, client.session);
}

std::optional<LoginSessionGuard> try_lock_login_session(ServiceClient& client) {
  std::unique_lock lock(client.session_lock, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return LoginSessionGuard(std::move(lock), client.session);
}

std::expected<void, std::string> reset_login_session(ServiceClient& client) {
  auto session = lock_login_session(client);
  // The guard lives until the function returns, so the slot deletion also runs under the lock.
  return forget_login_state(*session);
}

}  // namespace corvala::backend
