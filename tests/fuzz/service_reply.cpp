// How the account-lifecycle commands read a service reply, as the deletion status query does: the
// normaliser, then the deletion-status sanitiser on what it lets through. Input: two bytes of status
// (big-endian), then the body. A refused reply becomes a JSON answer holding only the known fields; an
// accepted deletion status holds exactly its eight fields and the expected request identifier.

#include <nlohmann/json.hpp>

#include "backend/native_replies.h"
#include "backend/service_reply_normalizer.h"
#include "fuzz_support.h"
#include "json_reply_input.h"

using namespace corvala::backend;
using corvala::fuzz::require;
using nlohmann::json;

namespace {

constexpr std::string_view request_id = "0b6f6c1e-3a8f-4c57-9d1e-2f4a5b6c7d8e";

void check_refusal(const NativeResponse& sent, const NativeResponse& answer) {
  if (answer == outcome_unknown_reply()) return;
  require(answer.status == sent.status, "a refusal with another status");
  const json body = json::parse(answer.bytes, nullptr, false);
  require(body.is_object(), "a refusal whose body is not a JSON object");
  for (const auto& [key, value] : body.items()) {
    require(key == "code" || key == "details" || key == "error" || key == "outcomeUnknown", "an unknown field kept");
  }
  require(body.contains("error") && body["error"].is_string() && body["error"].get<std::string>().size() <= 1024,
          "a refusal without a bounded error text");
  require(body.contains("outcomeUnknown") == (sent.status >= 500), "outcomeUnknown on the wrong statuses");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = corvala::fuzz::json_reply_of(data, size);
  if (!input) return 0;
  const NativeResponse& reply = *input;

  auto value = normalize_service_reply(reply);
  if (!value) {
    check_refusal(reply, value.error());
    return 0;
  }
  require(reply.status >= 200 && reply.status <= 299, "a reply outside 2xx let through");
  auto status = sanitize_deletion_status(*value, request_id);
  if (!status) {
    require(status.error() == outcome_unknown_reply(), "a refused status that is not OUTCOME_UNKNOWN");
    return 0;
  }
  require(status->size() == 8, "a deletion status without exactly its eight fields");
  require((*status)["requestId"] == request_id, "a deletion status of another request");
  (void)write_native_json(*status);
  return 0;
}
