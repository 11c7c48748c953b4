#include "backend/request_gate.h"

#include "backend/native_replies.h"
#include "backend/reply_ending.h"
#include "backend/request_forwarder.h"
#include "backend/session_reply.h"
#include "common/ascii_text.h"
#include "common/try.h"

#include <memory>

namespace corvala::backend {
namespace {

using nlohmann::json;
using secure_store::SessionAccount;
using Answer = std::expected<NativeResponse, std::string>;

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

namespace {

// What the gate learnt before the request went out, for its work on the reply.
struct Admitted {
  bool is_status_get = false;
  bool signed_in = false;
  std::optional<SessionAccount> remembered;
  std::uint64_t generation = 0;
};

// The checks before sending, or the gate's own answer when the request may not go out.
std::expected<Admitted, Answer> admit(const GateContext& context, const std::string& path, const std::string& method) {
  auto record = context.client.lifecycle_reads.load(context.lifecycle_store);
  if (!record) return std::unexpected(Answer(std::unexpected(std::move(record.error()))));
  if (context.recovery_required || record->deletion || record->cleanupPending || context.restart_required.load()) {
    return std::unexpected(
        lifecycle_error_reply(reply_code::lifecycle_required, reply_text::gate_lifecycle_required, Outcome::known));
  }

  Admitted admitted;
  admitted.is_status_get = method == "GET" && std::string_view(path).substr(0, path.find('?')) == "/api/status";
  if (context.verification_pending.load() && !admitted.is_status_get && path != "/api/login" && path != "/api/logout") {
    return std::unexpected(
        lifecycle_error_reply(reply_code::session_unverified, reply_text::session_unverified, Outcome::known));
  }

  auto session = lock_login_session(context.client);
  auto account = current_session_account(*session);
  if (!account) return std::unexpected(Answer(std::unexpected(std::move(account.error()))));
  admitted.remembered = std::move(*account);
  admitted.signed_in = session->cached.has_value();
  admitted.generation = session->generation;
  return admitted;
}

// The verification flag, and what the reply ended (nothing, when no reply came).
Ended settle_reply(const GateContext& context, const Admitted& admitted, const std::string& path,
                   const std::expected<ForwardedReply, std::string>& forwarded) {
  if (!forwarded) {
    if (admitted.is_status_get) context.verification_pending.exchange(true);
    return Ended::nothing;
  }
  const std::uint16_t status = forwarded->reply.status;
  if (admitted.is_status_get || (path == "/api/login" && status >= 200 && status <= 299)) {
    context.verification_pending.exchange(false);
  }

  Ended ended = what_ended(forwarded->reply, admitted.is_status_get);
  // With nobody signed in here no data of the ended account can be on this machine: the session's
  // clean-up is enough, where an account clean-up without an owner could never finish.
  if (ended == Ended::account && !admitted.signed_in && !admitted.remembered) ended = Ended::session;
  return ended;
}

// The gate's answer to a reply that ended `ended`: the failure, the reply, or the clean-up's answer.
Answer answer_after(const GateContext& context, const Admitted& admitted, Ended ended,
                    std::expected<ForwardedReply, std::string> forwarded) {
  if (!forwarded) return std::unexpected(std::move(forwarded.error()));
  if (ended == Ended::nothing) return std::move(forwarded->reply);
  return clean_up(context, ended, std::move(*forwarded), admitted.remembered);
}

// The gate's answer, and what the reply it answers ended.
struct Gated {
  Answer answer;
  Ended ended = Ended::nothing;
};

Gated gate_request(const GateContext& context, const std::string& path, const std::string& method,
                   const std::optional<json>& body) {
  auto admitted = admit(context, path, method);
  if (!admitted) return {std::move(admitted.error())};
  auto forwarded = forward_service_request(admitted->generation, Caller::interface, context.client, path, method, body);
  const Ended ended = settle_reply(context, *admitted, path, forwarded);
  return {answer_after(context, *admitted, ended, std::move(forwarded)), ended};
}

void start_gate(const GateContext& context, std::string path, std::string method, std::optional<nlohmann::json> body,
                const TaskRunner& run_task, std::function<void(Gated)> done) {
  auto admitted = admit(context, path, method);
  if (!admitted) return done({std::move(admitted.error())});
  const std::uint64_t generation = admitted->generation;
  start_service_request(
      generation, Caller::interface, context.client, path, method, std::move(body), run_task,
      [&context, admitted = std::move(*admitted), path, run_task,
       done = std::move(done)](std::expected<ForwardedReply, std::string> forwarded) mutable {
        const Ended ended = settle_reply(context, admitted, path, forwarded);
        if (ended == Ended::nothing) return done({answer_after(context, admitted, ended, std::move(forwarded)), ended});
        // The clean-up waits for both locks and works on the credential store: never on the network
        // thread, where a small reply is finished.
        run_task([&context, admitted, ended, done,
                  forwarded = std::make_shared<std::expected<ForwardedReply, std::string>>(std::move(forwarded))] {
          done({answer_after(context, admitted, ended, std::move(*forwarded)), ended});
        });
      });
}

constexpr const char* reply_too_deep = "结果结构过深，暂无法读取，请联系支持人员";

// The page reads a body as JSON unless its content type names another kind: a Word or text export,
// which it takes as it came.
bool page_reads_as_json(const NativeResponse& reply) {
  const std::string_view type = reply.contentType;
  const std::string media = common::ascii_lowered(common::trim_spaces_and_tabs(type.substr(0, type.find(';'))));
  return media.empty() || media == "application/json" || media.ends_with("+json");
}

// A body the page reads as JSON, nested deeper than any reply of the service, is refused here from its
// bytes rather than handed to the page to choke on; unless the reply ended the session or the account,
// which the page learns from the reply itself. Any other body reaches the page as it came.
Answer readable_reply(Gated gated) {
  const Answer& reply = gated.answer;
  if (reply && gated.ended == Ended::nothing && page_reads_as_json(*reply) && reply_nests_too_deep(reply->bytes)) {
    return std::unexpected(reply_too_deep);
  }
  return std::move(gated.answer);
}

}  // namespace

Answer request_gate(const GateContext& context, const std::string& path, const std::string& method,
                    const std::optional<json>& body) {
  return gate_request(context, path, method, body).answer;
}

void start_request_gate(const GateContext& context, std::string path, std::string method,
                        std::optional<nlohmann::json> body, const TaskRunner& run_task, GateCompletion done) {
  start_gate(context, std::move(path), std::move(method), std::move(body), run_task,
             [done = std::move(done)](Gated gated) { done(std::move(gated.answer)); });
}

Answer native_request(const GateContext& context, const std::string& path, const std::string& method,
                      const std::optional<json>& body) {
  return readable_reply(gate_request(context, path, method, body));
}

void start_native_request(const GateContext& context, std::string path, std::string method,
                          std::optional<nlohmann::json> body, const TaskRunner& run_task, GateCompletion done) {
  start_gate(context, std::move(path), std::move(method), std::move(body), run_task,
             [done = std::move(done)](Gated gated) { done(readable_reply(std::move(gated))); });
}

}  // namespace corvala::backend
