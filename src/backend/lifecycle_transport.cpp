/*
 * Sends one lifecycle query and hands back the buffered reply. Path, policy, body size and URL are
 * checked in that order before anything reaches the network. Refusals travel as ordinary responses
 * with a status, while local and transport failures travel as error texts, so a caller has to look
 * at both.
 */
#include "backend/lifecycle_transport.h"

#include "backend/companion_policy.h"
#include "backend/native_replies.h"
#include "backend/request_rules.h"
#include "common/try.h"

#include <algorithm>
#include <array>

namespace corvala::backend {
namespace {

constexpr std::array<std::string_view, 6> lifecycle_query_paths = {
    "/api/account/deletion/status", "/api/lifecycle/request-outcome", "/api/device-recovery/request",
    "/api/device-recovery/status",  "/api/device-recovery/verify",    "/api/device-recovery/complete"};

constexpr const char* body_too_long = "安全核验内容过长";
constexpr const char* not_confirmed = "核验结果尚未确认";
constexpr const char* redirected = "核验地址跳转，已停止连接";
constexpr const char* reply_incomplete = "核验状态尚未完整收到";
constexpr const char* reply_invalid = "核验结果无效";

bool is_redirect(long status) { return status >= 300 && status <= 399; }

}  // namespace

std::expected<NativeResponse, std::string> post_lifecycle_request(ServiceClient& client, std::string_view path,
                                                                  const nlohmann::json& body) {
  if (std::ranges::find(lifecycle_query_paths, path) == lifecycle_query_paths.end()) return lifecycle_required_reply();
  if (client.companion_policy_enabled) {
    // The embedded policy lists all six paths above under POST, so a path added there needs an
    // entry in the policy too, or it is refused here while the policy is enabled.
    if (auto refusal = check_companion_policy(path, "POST")) return std::move(*refusal);
  }
  auto text = CORVALA_TRY(serialize_request_body(body));
  // Counts bytes of the serialised text, not characters: 4096 pass, 4097 fail.
  if (text.size() > max_lifecycle_body) return std::unexpected(body_too_long);
  auto url = CORVALA_TRY(validate_api_path(client.base_url, path));

  common::HttpsRequest request{.method = "POST", .url = std::move(url.url)};
  request.headers = {"Origin: " + client.base_url.origin(), "Content-Type: application/json"};
  request.body = std::move(text);
  request.max_body = max_lifecycle_reply;
  // Returning false for a 3xx head, 302 for example, ends the exchange before its body is taken;
  // that surfaces below as `stopped`.
  request.on_head = [](const common::ResponseHead& head) { return !is_redirect(head.status); };
  auto sent = client.http_client->send(request);
  if (!sent) {
    switch (sent.error().error) {
      case common::HttpsError::no_reply: return std::unexpected(not_confirmed);
      case common::HttpsError::stopped: return std::unexpected(redirected);
      case common::HttpsError::body_too_large: return std::unexpected(reply_invalid);
      case common::HttpsError::body_interrupted: return std::unexpected(reply_incomplete);
    }
  }
  // A 4xx or 5xx status is still a reply, not a failure, and reaches the caller with its body.
  return NativeResponse{static_cast<std::uint16_t>(sent->head.status), "application/json", std::move(sent->body)};
}

}  // namespace corvala::backend
