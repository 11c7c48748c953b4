#include "backend/request_forwarder.h"

#include "backend/companion_policy.h"
#include "backend/ending_members.h"
#include "backend/login_session.h"
#include "backend/native_replies.h"
#include "backend/request_rules.h"
#include "backend/session_reply.h"
#include "common/try.h"

#include <algorithm>

namespace corvala::backend {
namespace {

using nlohmann::json;
using Outcome = std::expected<ForwardedReply, std::string>;

constexpr const char* method_invalid = "请求方式无效";
constexpr const char* body_too_long = "填写内容过长";
constexpr const char* no_reply = "连接暂时中断或等待超时，请核对操作结果后再试";
constexpr const char* redirected = "服务地址发生跳转，已停止连接";
constexpr const char* reply_too_large = "结果过大，暂无法读取，请联系支持人员";
constexpr const char* read_interrupted = "读取结果中断，请重新加载";

// The requests whose handling of the login state differs from the rest.
enum class Kind { ordinary, sign_in, sign_out, status_query };

Kind kind_of(std::string_view method, std::string_view path) {
  if (method == "POST" && path == "/api/login") return Kind::sign_in;
  if (method == "POST" && path == "/api/logout") return Kind::sign_out;
  if (method == "GET" && path == "/api/status") return Kind::status_query;
  return Kind::ordinary;
}

bool is_success(long status) { return status >= 200 && status <= 299; }
bool is_redirect(long status) { return status >= 300 && status <= 399; }

Outcome native(NativeResponse reply) { return ForwardedReply{std::move(reply), std::nullopt}; }
Outcome failed(std::string text) { return std::unexpected(std::move(text)); }

// The status query sends even an expired state's cookie, so the service can say it is gone; a
// sign-out goes without a cookie when none can be read, since it clears the state either way.
std::expected<std::optional<common::SecretText>, std::string> choose_cookie(LoginSession& session, Kind kind) {
  const std::uint64_t now = session.clock();
  if (kind == Kind::status_query) return stored_login_cookie(session, now);
  auto cookie = login_cookie_header(session, now);
  if (!cookie && kind == Kind::sign_out) return std::nullopt;
  return cookie;
}

// The sign-out's local state is already cleared; only the service's confirmation is missing.
Outcome confirm_logout_generation(ServiceClient& client, std::uint64_t snapshot) {
  auto session = lock_login_session(client);
  if (session->generation == snapshot) return ForwardedReply{logout_unconfirmed_reply(), snapshot};
  return native(session_changed_reply());
}

// A 2xx sign-in reply: its session cookie becomes the login state, and the account it names
// (read before the lock was taken) is bound to it. A reply without a valid account binds nothing.
std::expected<void, std::string> take_sign_in(LoginSession& session, const common::ResponseHead& head,
                                              std::optional<secure_store::SessionAccount> account) {
  if (auto captured = capture_login_state(session, head.header_lines, session.clock()); !captured) return captured;
  if (!account) return {};
  return bind_session_account(session, std::move(*account));
}

}  // namespace

std::optional<std::string> header_text(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const bool visible = std::ranges::all_of(*value, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
  if (!visible) return std::nullopt;
  return value;
}

namespace {

// What the upkeep after the reply needs to know of the request.
struct SentRequest {
  Caller caller;
  Kind kind;
  bool cookie_sent;
  std::uint64_t snapshot;  // the session generation when the request went out
};

struct PreparedRequest {
  common::HttpsRequest request;
  SentRequest sent;
};

// The request checked and built, or the answer that ends it before anything is sent.
using Prepared = std::expected<PreparedRequest, Outcome>;

std::unexpected<Outcome> ends_with(Outcome outcome) { return std::unexpected(std::move(outcome)); }

Prepared prepare_request(std::optional<std::uint64_t> expected_generation, Caller caller, ServiceClient& client,
                         std::string_view path, std::string_view method, std::optional<json> body) {
  if (body && body->is_null()) body.reset();

  // Checks that need no login state; they change nothing but the body.
  auto url = validate_api_path(client.base_url, path);
  if (!url) return ends_with(failed(std::move(url.error())));
  const std::string_view request_path = url->path;
  if (caller == Caller::interface && client.lifecycle_hold.load()) return ends_with(native(lifecycle_required_reply()));
  if (caller == Caller::interface && names_lifecycle_endpoint(request_path)) {
    return ends_with(native(lifecycle_required_reply()));
  }
  if (client.companion_policy_enabled) {
    if (auto refusal = check_companion_policy(request_path, method)) return ends_with(native(std::move(*refusal)));
  }
  const RequestLimits limits = request_limits(method, request_path);
  if (!method_allowed(method, body)) return ends_with(failed(method_invalid));
  const Kind kind = kind_of(method, request_path);
  if (kind == Kind::sign_in) {
    if (auto checked = check_login_body(body); !checked) return ends_with(failed(std::move(checked.error())));
  }
  if (is_sign_in_request(method, request_path)) {
    if (auto added = add_device_fields(body, request_path, client.device); !added)
      return ends_with(failed(std::move(added.error())));
  }

  // Under the session lock: memory and credential-store work only.
  std::optional<common::SecretText> cookie;
  std::uint64_t snapshot = 0;
  {
    auto session = lock_login_session(client);
    if (caller == Caller::interface && client.lifecycle_hold.load()) {
      return ends_with(native(lifecycle_required_reply()));
    }
    if (expected_generation && *expected_generation != session->generation) {
      return ends_with(native(session_changed_reply()));
    }
    if (kind == Kind::sign_in) {
      if (auto forgotten = forget_login_state(*session); !forgotten)
        return ends_with(failed(std::move(forgotten.error())));
    }
    auto chosen = choose_cookie(*session, kind);
    if (!chosen) return ends_with(failed(std::move(chosen.error())));
    cookie = std::move(*chosen);
    // The local state goes before the service is asked, so a sign-out never depends on the network.
    if (kind == Kind::sign_out) {
      if (auto forgotten = forget_login_state(*session); !forgotten)
        return ends_with(failed(std::move(forgotten.error())));
    }
    snapshot = session->generation;
  }

  // For the wire, with no lock held.
  common::HttpsRequest request{.method = std::string(method), .url = std::move(url->url)};
  request.headers.push_back("Origin: " + client.base_url.origin());
  const bool cookie_sent = cookie.has_value();
  request.cookie = std::move(cookie);
  if (body) {
    auto text = serialize_request_body(*body);
    if (!text) return ends_with(failed(std::move(text.error())));
    if (text->size() > limits.max_body) return ends_with(failed(body_too_long));
    request.body = std::move(*text);
    request.headers.emplace_back("Content-Type: application/json");
  }
  request.total_limit = limits.total;
  request.max_body = max_reply_body;
  // A redirect is never followed, and an unconfirmed sign-out's reply is not needed: neither is read.
  request.on_head = [kind](const common::ResponseHead& head) {
    return !is_redirect(head.status) && !(kind == Kind::sign_out && !is_success(head.status));
  };
  return PreparedRequest{std::move(request), {caller, kind, cookie_sent, snapshot}};
}

using Transferred = std::expected<common::HttpsResponse, common::HttpsFailure>;

// The largest reply body whose work the network thread does itself: read in well under a millisecond.
constexpr std::size_t small_reply_body = 64 * 1024;

// The session lock, when the network thread may finish this transfer itself, which spares handing it
// to a worker (a thread wake-up per request): a small reply to an ordinary request, other than a 401
// (whose upkeep is credential-store work), and only while nobody holds the lock, as its holders may
// wait for the credential store and the network thread carries every other transfer meanwhile.
std::optional<LoginSessionGuard> lock_for_network_thread(ServiceClient& client, const SentRequest& request,
                                                         const Transferred& sent) {
  if (request.kind != Kind::ordinary || !sent || sent->head.status == 401 || sent->body.size() > small_reply_body) {
    return std::nullopt;
  }
  return try_lock_login_session(client);
}

// The reply read back into the login state, or the failure to show. `held` is the session lock when
// the caller has taken it already, which only an ordinary request's caller does: nothing of that
// reply is read before the lock.
Outcome finish_request(ServiceClient& client, const SentRequest& request, Transferred sent,
                       std::optional<LoginSessionGuard> held = std::nullopt) {
  const Kind kind = request.kind;
  if (!sent) {
    switch (sent.error().error) {
      case common::HttpsError::no_reply:
        return kind == Kind::sign_out ? confirm_logout_generation(client, request.snapshot) : failed(no_reply);
      case common::HttpsError::stopped:
        return kind == Kind::sign_out ? confirm_logout_generation(client, request.snapshot) : failed(redirected);
      case common::HttpsError::body_too_large: return failed(reply_too_large);
      case common::HttpsError::body_interrupted:
        return kind == Kind::sign_out ? confirm_logout_generation(client, request.snapshot) : failed(read_interrupted);
    }
  }
  const common::ResponseHead& head = sent->head;
  NativeResponse reply{static_cast<std::uint16_t>(head.status), header_text(head.header("Content-Type")).value_or(""),
                       std::move(sent->body)};

  // What the upkeep needs of the body is read first: a large reply is never parsed under the lock,
  // where it would hold up every other request.
  const bool takes_sign_in = kind == Kind::sign_in && is_success(reply.status);
  const bool checks_status = kind == Kind::status_query && request.cookie_sent && reply.status == 200;
  auto named_account =
      takes_sign_in ? keep_valid_account(read_reply_account(parse_reply_json(reply.bytes))) : std::nullopt;
  const bool says_signed_out = checks_status && reply_says_signed_out(read_ending_members(reply.bytes));

  // Upkeep under the lock again; a session that moved meanwhile is not touched.
  auto session = held ? std::move(*held) : lock_login_session(client);
  if (request.caller == Caller::interface && client.lifecycle_hold.load()) return native(lifecycle_required_reply());
  if (session->generation != request.snapshot) return native(session_changed_reply());
  if (reply.status == 401 && kind != Kind::sign_in) {
    if (auto forgotten = forget_login_state(*session); !forgotten) return failed(std::move(forgotten.error()));
  }
  if (takes_sign_in) {
    if (auto taken = take_sign_in(*session, head, std::move(named_account)); !taken)
      return failed(std::move(taken.error()));
  }
  if (says_signed_out) {
    if (auto forgotten = forget_login_state(*session); !forgotten) return failed(std::move(forgotten.error()));
  }
  return ForwardedReply{std::move(reply), session->generation};
}

}  // namespace

std::expected<ForwardedReply, std::string> forward_service_request(std::optional<std::uint64_t> expected_generation,
                                                                   Caller caller, ServiceClient& client,
                                                                   std::string_view path, std::string_view method,
                                                                   std::optional<json> body) {
  auto prepared = prepare_request(expected_generation, caller, client, path, method, std::move(body));
  if (!prepared) return std::move(prepared.error());
  return finish_request(client, prepared->sent, client.http_client->send(prepared->request));
}

void start_service_request(std::optional<std::uint64_t> expected_generation, Caller caller, ServiceClient& client,
                           std::string_view path, std::string_view method, std::optional<json> body,
                           const TaskRunner& run_task, ForwardCompletion done) {
  auto prepared = prepare_request(expected_generation, caller, client, path, method, std::move(body));
  if (!prepared) return done(std::move(prepared.error()));
  // The transfer's completion comes on the network thread; the upkeep (locks, credential store)
  // runs as a task of its own, but for a small ordinary reply, which that thread finishes itself.
  client.http_client->start(std::move(prepared->request), [&client, sent = prepared->sent, run_task,
                                                           done = std::move(done)](Transferred transferred) mutable {
    if (auto session = lock_for_network_thread(client, sent, transferred)) {
      return done(finish_request(client, sent, std::move(transferred), std::move(session)));
    }
    // A task is a copyable function, and a reply head holds its lines as move-only secrets: it is shared.
    run_task([&client, sent, done = std::move(done),
              transferred = std::make_shared<Transferred>(std::move(transferred))]() mutable {
      done(finish_request(client, sent, std::move(*transferred)));
    });
  });
}

std::expected<NativeResponse, std::string> send_internal_request(ServiceClient& client,
                                                                 std::uint64_t expected_generation,
                                                                 std::string_view path, std::string_view method,
                                                                 std::optional<json> body) {
  auto forwarded = CORVALA_TRY(
      forward_service_request(expected_generation, Caller::lifecycle_command, client, path, method, std::move(body)));
  return std::move(forwarded.reply);
}

}  // namespace corvala::backend
