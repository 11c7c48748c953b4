/*
 * Reduces service replies to what may be passed on: a success body goes through whole, while an
 * error body is rebuilt from a few checked fields. Deletion status gets a stricter second step,
 * which takes already parsed JSON and the expected request id. Both put a ready-made reply in the
 * error branch, so a caller can return it as it is.
 */
#include "backend/service_reply_normalizer.h"

#include "backend/native_replies.h"
#include "backend/session_reply.h"

#include <algorithm>
#include <array>

namespace corvala::backend {
namespace {

using nlohmann::json;

constexpr std::size_t max_code_bytes = 64;
constexpr std::size_t max_error_bytes = 1024;
constexpr const char* default_error = "安全操作未完成，请核对状态后重试。";

// The pointer refers into `object` and must not outlive it. A missing key and a non-object both
// give null, whereas a JSON null gives a valid pointer.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Only capitals and underscores pass, so "NOT_FOUND" is kept but "E42" is dropped.
bool is_service_code(const json* value) {
  if (value == nullptr || !value->is_string()) return false;
  const auto& text = value->get_ref<const std::string&>();
  return text.size() <= max_code_bytes &&
         std::ranges::all_of(text, [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

bool is_one_of(const json* value, std::initializer_list<std::string_view> allowed) {
  if (value == nullptr || !value->is_string()) return false;
  const auto& text = value->get_ref<const std::string&>();
  return std::ranges::find(allowed, std::string_view(text)) != allowed.end();
}

bool is_number_or_null(const json* value) { return value == nullptr || value->is_null() || value->is_number(); }

}  // namespace

// Unreadable JSON counts as an unknown outcome whatever the status, even for a 200.
std::expected<json, NativeResponse> normalize_service_reply(const NativeResponse& reply) {
  auto parsed = parse_reply_json(reply.bytes);
  if (!parsed) return std::unexpected(outcome_unknown_reply());
  if (reply.status >= 200 && reply.status <= 299) return std::move(*parsed);

  json body = json::object();
  if (const json* code = member(*parsed, "code"); is_service_code(code)) body["code"] = *code;
  // If "details" is present but not an object, each lookup gives null and an empty object is sent.
  if (const json* details = member(*parsed, "details")) {
    json kept = json::object();
    for (std::string_view key : {"requestId", "retryAt", "requiredVersion"}) {
      const json* value = member(*details, key);
      if (value != nullptr && (value->is_number() || value->is_string())) kept[std::string(key)] = *value;
    }
    body["details"] = std::move(kept);
  }
  const json* error = member(*parsed, "error");
  // The limit counts bytes, not characters; a longer text is replaced whole by the default, never
  // cut.
  const bool error_usable =
      error != nullptr && error->is_string() && error->get_ref<const std::string&>().size() <= max_error_bytes;
  body["error"] = error_usable ? *error : json(default_error);
  // From 500 up the request may have taken effect, so a 503 carries this flag and a 409 does not.
  if (reply.status >= 500) body["outcomeUnknown"] = true;
  return std::unexpected(native_json_response(reply.status, body));
}

std::expected<json, NativeResponse> sanitize_deletion_status(const json& status, std::string_view request_id) {
  const json* id = member(status, "requestId");
  const json* state = member(status, "state");
  const json* requested_at = member(status, "requestedAt");
  const json* online_due_at = member(status, "onlineDueAt");
  const json* online_erased_at = member(status, "onlineErasedAt");
  const json* backup_purge_due_at = member(status, "backupPurgeDueAt");
  const json* backup_status = member(status, "backupStatus");
  const json* published = member(status, "deadlineCommitmentPublished");

  // The null tests come first in each chain, and the copy below relies on them when it
  // dereferences the required fields. Only the two nullable times may be absent.
  const bool valid = id != nullptr && id->is_string() && id->get_ref<const std::string&>() == request_id &&
                     is_one_of(state, {"accepted", "settling", "erasing", "erased", "attention_required"}) &&
                     requested_at != nullptr && requested_at->is_number() && online_due_at != nullptr &&
                     online_due_at->is_number() && is_number_or_null(online_erased_at) &&
                     is_number_or_null(backup_purge_due_at) &&
                     is_one_of(backup_status, {"pending", "confirmed", "unverified"}) && published != nullptr &&
                     published->is_boolean();
  if (!valid) return std::unexpected(outcome_unknown_reply());

  auto copy_or_null = [](const json* value) { return value == nullptr ? json(nullptr) : *value; };
  return json{{"requestId", *id},
              {"state", *state},
              {"requestedAt", *requested_at},
              {"onlineDueAt", *online_due_at},
              {"onlineErasedAt", copy_or_null(online_erased_at)},
              {"backupPurgeDueAt", copy_or_null(backup_purge_due_at)},
              {"backupStatus", *backup_status},
              {"deadlineCommitmentPublished", *published}};
}

// Matches exact spelling only; `names_lifecycle_endpoint` folds first, turning
// "/API//account/deletion/" into "/api/account/deletion".
bool is_lifecycle_path(std::string_view path) {
  static constexpr std::array<std::string_view, 8> paths = {
      "/api/account/deletion",           "/api/account/deletion/status",  "/api/device-recovery/request",
      "/api/device-recovery/status",     "/api/device-recovery/verify",   "/api/device-recovery/complete",
      "/api/device-recovery/credential", "/api/lifecycle/request-outcome"};
  return std::ranges::find(paths, path) != paths.end();
}

}  // namespace corvala::backend
