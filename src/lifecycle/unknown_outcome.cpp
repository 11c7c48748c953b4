/*
 * Asks the service what became of the deletion kept in the lifecycle record and brings the record
 * in line with the answer. The reply is first reduced to applied or closed; whatever fits neither
 * becomes an error reply and leaves the record as it was. A closed request is dropped from the
 * record here, while an applied one is handed on to be settled as a confirmed deletion.
 */
#include "lifecycle/unknown_outcome.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/lifecycle_transport.h"
#include "backend/native_replies.h"
#include "backend/service_reply_normalizer.h"
#include "lifecycle/deletion_confirmation.h"
#include "lifecycle/lifecycle_replies.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::lifecycle {
namespace {

constexpr std::string_view account_deletion = "account-deletion";
constexpr std::string_view device_recovery = "device-recovery";
constexpr std::string_view closed_without_applying = "closed-without-applying";

// A string member of an object reply; nothing for any other form.
std::optional<std::string> text_member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::expected<RequestOutcome, backend::NativeResponse> read_request_outcome(const backend::NativeResponse& reply,
                                                                            std::string_view kind,
                                                                            std::string_view request_id) {
  auto value = backend::normalize_service_reply(reply);
  if (!value) return std::unexpected(std::move(value.error()));
  const std::optional<std::string> state = text_member(*value, "state");
  // Closed is accepted on the state alone; the kind is compared only for "applied".
  if (state == closed_without_applying) return RequestOutcome{};
  // A missing or non-string member reads as nothing, which equals no text, so it also ends as
  // unknown.
  if (state != "applied" || text_member(*value, "kind") != kind)
    return std::unexpected(backend::outcome_unknown_reply());
  // The matched state has shown the value to be an object, which value() requires. A missing
  // "deletion" is passed on as null.
  auto status = backend::sanitize_deletion_status(value->value("deletion", nlohmann::json()), request_id);
  if (!status) return std::unexpected(std::move(status.error()));
  return RequestOutcome{std::move(*status)};
}

backend::NativeResponse native_resolve_unknown(const LifecycleContext& context, std::string_view kind) {
  // Retired on this platform: refused before any lock, record or network.
  if (kind == device_recovery) return backend::binding_retired_reply();

  // Held until the return, the network query included, so no other holder of this lock can change
  // the record between its loading and storing.
  std::lock_guard lifecycle(context.lifecycle_lock);

  auto record = secure_store::load_lifecycle_record(context.lifecycle_store);
  if (!record) return storage_unavailable_reply();
  // Checked after the load: with an unreadable record, even an invalid kind is answered as storage
  // unavailable.
  if (kind != account_deletion) {
    return backend::lifecycle_error_reply(backend::reply_code::invalid_input, kind_invalid_text,
                                          backend::Outcome::known);
  }
  if (!record->deletion) {
    return backend::lifecycle_error_reply(backend::reply_code::operation_not_found,
                                          backend::reply_text::operation_not_found, backend::Outcome::known);
  }

  const secure_store::DeletionOperation operation = *record->deletion;
  const nlohmann::json query{
      {"closeIfMissing", true},
      {"kind", kind},
      {"queryToken", operation.token},
      {"requestId", operation.requestId},
  };
  auto reply = backend::post_lifecycle_request(context.client, request_outcome_path, query);
  // Without a reply nothing is known, so the stored deletion stays and can be asked about again.
  if (!reply) return backend::outcome_unknown_reply();
  auto outcome = read_request_outcome(*reply, kind, operation.requestId);
  if (!outcome) return std::move(outcome.error());

  if (!outcome->applied) {
    // The service has confirmed this deletion before: "closed" now contradicts it.
    if (operation.accepted) return backend::outcome_unknown_reply();
    // Stored before the hold is touched: if storing fails, the hold keeps its value.
    record->deletion.reset();
    if (!secure_store::store_lifecycle_record(context.lifecycle_store, *record)) return storage_unavailable_reply();
    // Worked out anew from the remaining reasons. With cleanupPending true and the other two
    // false, the hold stays set; only with all three false is it released.
    context.client.lifecycle_hold.store(context.recovery_required || record->cleanupPending ||
                                        context.restart_required.load());
    return backend::json_reply({{"state", closed_without_applying}});
  }
  return settle_confirmed_deletion(
      context, std::move(*record),
      backend::json_reply({{"deletion", std::move(*outcome->applied)}, {"kind", kind}, {"state", "applied"}}));
}

}  // namespace corvala::lifecycle
