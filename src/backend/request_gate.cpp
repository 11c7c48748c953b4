#include "backend/request_gate.h"

#include "backend/native_replies.h"
#include "backend/request_forwarder.h"
#include "backend/session_reply.h"
#include "common/try.h"

namespace corvala::backend {
namespace {

using nlohmann::json;
using secure_store::SessionAccount;
using Answer = std::expected<NativeResponse, std::string>;

// What a reply says about the account and the session, first rule first.
enum class Ended { nothing, account, session };

Ended what_ended(const NativeResponse& reply, bool is_status_get) {
  const auto value = parse_reply_json(reply.bytes);
  if (value && value->is_object()) {
    const auto code = value->find("code");
    if (code != value->end() && code->is_string() &&
        (*code == "ACCOUNT_DELETED" || *code == "ACCOUNT_DELETION_PENDING")) {
      return Ended::account;
    }
  }
  if (reply.status == 401) return Ended::session;
  if (is_status_get && reply_says_signed_out(value)) return Ended::session;
  return Ended::nothing;
}

// Records the clean-up as due before any machine-side work starts, so that an interrupted run is
// finished later.
std::expected<void, std::string> record_cleanup(const GateContext& context, Ended ended,
                                                const std::optional<SessionAccount>& remembered) {
  auto record = CORVALA_TRY(secure_store::load_lifecycle_record(context.lifecycle_store));
  record.cleanupPending = true;
  if (ended == Ended::account) {
    record.forgetProof = true;
    record.cleanupAccountId = remembered ? std::optional(remembered->id) : std::nullopt;
    record.cleanupOwnerUnknown = !remembered;
  }
  return secure_store::store_lifecycle_record(context.lifecycle_store, record);
}

// Both locks are held from the generation check to the end of the local clean-up: lifecycle lock
// first, session lock released first.
Answer clean_up(const GateContext& context, Ended ended, ForwardedReply forwarded,
                const std::optional<SessionAccount>& remembered) {
  std::lock_guard lifecycle(context.lifecycle_lock);
  auto session = lock_login_session(context.client);
  // An older reply never ends a session that was started, reset or cleaned after it.
  if (!forwarded.generation || *forwarded.generation != session->generation) return session_changed_reply();

  if (ended == Ended::account) context.client.lifecycle_hold.exchange(true);
  CORVALA_TRY(forget_login_state(*session));
  CORVALA_TRY(record_cleanup(context, ended, remembered));
  const auto cleaned = context.run_local_cleanup(*session);
  if (ended == Ended::account) {
    if (!cleaned) return local_cleanup_pending_reply();
    return std::move(forwarded.reply);
  }
  if (!cleaned) return local_cache_cleanup_pending_reply();
  context.client.lifecycle_hold.exchange(false);
  return std::move(forwarded.reply);
}

}  // namespace

Answer request_gate(const GateContext& context, const std::string& path, const std::string& method,
                    const std::optional<json>& body) {
  auto record = CORVALA_TRY(secure_store::load_lifecycle_record(context.lifecycle_store));
  if (context.recovery_required || record.deletion || record.cleanupPending || context.restart_required.load()) {
    return lifecycle_error_reply(reply_code::lifecycle_required, reply_text::gate_lifecycle_required, Outcome::known);
  }

  const bool is_status_get = method == "GET" && std::string_view(path).substr(0, path.find('?')) == "/api/status";
  if (context.verification_pending.load() && !is_status_get && path != "/api/login" && path != "/api/logout") {
    return lifecycle_error_reply(reply_code::session_unverified, reply_text::session_unverified, Outcome::known);
  }

  std::optional<SessionAccount> remembered;
  std::uint64_t generation = 0;
  {
    auto session = lock_login_session(context.client);
    auto account = CORVALA_TRY(current_session_account(*session));
    remembered = std::move(account);
    generation = session->generation;
  }

  auto forwarded = forward_service_request(generation, Caller::interface, context.client, path, method, body);
  if (!forwarded) {
    if (is_status_get) context.verification_pending.exchange(true);
    return std::unexpected(std::move(forwarded.error()));
  }
  const std::uint16_t status = forwarded->reply.status;
  if (is_status_get || (path == "/api/login" && status >= 200 && status <= 299)) {
    context.verification_pending.exchange(false);
  }

  const Ended ended = what_ended(forwarded->reply, is_status_get);
  if (ended == Ended::nothing) return std::move(forwarded->reply);
  return clean_up(context, ended, std::move(*forwarded), remembered);
}

std::expected<std::string, std::string> native_request(const GateContext& context, const std::string& path,
                                                       const std::string& method, const std::optional<json>& body) {
  auto reply = CORVALA_TRY(request_gate(context, path, method, body));
  return serialize_native_response(reply);
}

}  // namespace corvala::backend
