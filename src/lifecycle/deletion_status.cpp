/*
 * Queries the service about the stored deletion and passes a valid status to
 * settle_confirmed_deletion. A failed query or an unusable reply returns before the record is
 * written, so the same token can be used again.
 */
#include "lifecycle/deletion_status.h"

#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/lifecycle_transport.h"
#include "backend/native_replies.h"
#include "backend/service_reply_normalizer.h"
#include "lifecycle/deletion_confirmation.h"
#include "lifecycle/lifecycle_replies.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::lifecycle {

backend::NativeResponse native_deletion_status(const LifecycleContext& context) {
  std::lock_guard lifecycle(context.lifecycle_lock);

  auto record = secure_store::load_lifecycle_record(context.lifecycle_store);
  if (!record) return storage_unavailable_reply();
  // With no deletion stored, the answer is JSON null; nothing is sent and the hold is not touched.
  if (!record->deletion) return backend::json_reply(nullptr);

  const secure_store::DeletionOperation operation = *record->deletion;
  // Nothing in this function lifts the hold again, even when the query fails;
  // native_lifecycle_state recomputes it.
  context.client.lifecycle_hold.exchange(true);

  auto reply = backend::post_lifecycle_request(context.client, deletion_status_path,
                                               nlohmann::json{{"receiptToken", operation.token}});
  if (!reply) return backend::outcome_unknown_reply();

  auto value = backend::normalize_service_reply(*reply);
  if (!value) return std::move(value.error());
  auto status = backend::sanitize_deletion_status(*value, operation.requestId);
  if (!status) return std::move(status.error());
  return settle_confirmed_deletion(context, std::move(*record), backend::json_reply(*status));
}

}  // namespace corvala::lifecycle
