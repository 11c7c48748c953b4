/*
 * Carries out an account deletion under the lifecycle lock: it checks the input and the stored
 * record, verifies the session's account, stores the operation and only then posts the request. A
 * valid status goes on to settle_confirmed_deletion, a refusal removes the operation and lifts the
 * hold, and other outcomes leave both in place. While the operation is stored, a further call is
 * answered as pending recovery and sends nothing.
 */
#include "lifecycle/deletion_request.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/native_replies.h"
#include "backend/request_forwarder.h"
#include "backend/service_reply_normalizer.h"
#include "backend/session_check.h"
#include "common/tokens.h"
#include "common/uuid.h"
#include "lifecycle/deletion_confirmation.h"
#include "lifecycle/lifecycle_replies.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::lifecycle {
namespace {

constexpr std::size_t max_password_characters = 128;

// Unicode scalar values of well-formed UTF-8 text: every byte that does not continue a sequence.
std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes look like 10xxxxxx, so masking with 0xC0 leaves 0x80. "é" is C3 A9: C3
  // gives 0xC0 and counts, A9 gives 0x80 and does not, so the result is 1.
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// The service refused the deletion itself; any other status leaves its outcome open.
bool is_refusal_status(std::uint16_t status) {
  // Statuses outside this list, such as 409 or 500, keep the operation stored and the hold on.
  return status == 400 || status == 401 || status == 403 || status == 404 || status == 422;
}

}  // namespace

backend::NativeResponse native_request_deletion(const LifecycleContext& context, std::string_view current_password,
                                                bool confirmed) {
  std::lock_guard lifecycle(context.lifecycle_lock);

  // The limit counts characters, not bytes: 128 characters of three bytes each, 384 bytes in all,
  // still pass.
  if (!confirmed || current_password.empty() || scalar_count(current_password) > max_password_characters) {
    return backend::lifecycle_error_reply(backend::reply_code::invalid_input, deletion_input_invalid_text,
                                          backend::Outcome::known);
  }

  auto record = secure_store::load_lifecycle_record(context.lifecycle_store);
  if (!record) return storage_unavailable_reply();

  // Refusing here keeps the stored request identifier and token from being overwritten by new
  // ones, since the status query needs that token.
  if (context.recovery_required || record->deletion) {
    return backend::lifecycle_error_reply(backend::reply_code::device_recovery_pending,
                                          backend::reply_text::device_recovery_pending, backend::Outcome::unknown);
  }

  auto verified = backend::verify_session_account(context.client, backend::AccountCheck::reuse_bound);
  if (!verified) return std::move(verified.error());

  const secure_store::DeletionOperation operation{
      .requestId = common::new_identifier(),
      .token = common::new_random_token(),
      .accepted = false,
      .accountId = verified->account.id,
  };
  // On record before a byte is sent: an answer that never arrives is queried later, never resent.
  record->deletion = operation;
  if (!secure_store::store_lifecycle_record(context.lifecycle_store, *record)) return storage_unavailable_reply();
  // Set only after the store succeeded, so a failed write returns with the hold unchanged.
  context.client.lifecycle_hold.store(true);

  const nlohmann::json body{
      {"confirmed", true},
      {"currentPassword", current_password},
      {"receiptToken", operation.token},
      {"requestId", operation.requestId},
  };
  auto reply = backend::send_internal_request(context.client, verified->generation, deletion_path, "POST", body);
  if (!reply) return backend::outcome_unknown_reply();

  auto value = backend::normalize_service_reply(*reply);
  if (!value) {
    backend::NativeResponse normalised = std::move(value.error());
    if (!is_refusal_status(normalised.status)) return normalised;
    // The service refused: nothing is pending any more.
    record->deletion.reset();
    // The hold is lifted only once the removal is on record; if this write fails, it stays on.
    if (!secure_store::store_lifecycle_record(context.lifecycle_store, *record)) return storage_unavailable_reply();
    context.client.lifecycle_hold.store(false);
    return normalised;
  }

  // A reply that fails this check does not count as confirmation: the operation stays stored with
  // `accepted` still false.
  auto status = backend::sanitize_deletion_status(*value, operation.requestId);
  if (!status) return std::move(status.error());
  return settle_confirmed_deletion(context, std::move(*record), backend::json_reply(*status));
}

}  // namespace corvala::lifecycle
