// How a deletion whose outcome never reached the machine is settled from the service's answer to the
// outcome query, after normalising. Input: one byte choosing the kind asked about, two bytes of status
// (big-endian), then the body. Only a 2xx reply settles anything: "closed-without-applying" closes it,
// "applied" of the same kind gives exactly the eight fields of a status of the same request; any other 2xx
// reply is OUTCOME_UNKNOWN, and any other status keeps its own.

#include <array>

#include <nlohmann/json.hpp>

#include "backend/native_replies.h"
#include "fuzz_support.h"
#include "lifecycle/unknown_outcome.h"

using corvala::fuzz::require;
using nlohmann::json;

namespace {

constexpr std::string_view request_id = "0b6f6c1e-3a8f-4c57-9d1e-2f4a5b6c7d8e";
constexpr std::array<std::string_view, 2> kinds = {"account-deletion", "device-recovery"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view kind = kinds[data[0] & 1];
  corvala::backend::NativeResponse reply;
  reply.status = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  reply.contentType = "application/json";
  reply.bytes.assign(corvala::fuzz::text_of(data + 3, size - 3));
  const bool success = reply.status >= 200 && reply.status <= 299;

  auto outcome = corvala::lifecycle::read_request_outcome(reply, kind, request_id);
  if (!outcome) {
    const auto& answer = outcome.error();
    require(answer == corvala::backend::outcome_unknown_reply() || (!success && answer.status == reply.status),
            "a refusal with another status");
    return 0;
  }
  require(success, "an outcome taken from a reply outside 2xx");
  const json value = json::parse(reply.bytes);
  require(value.is_object() && value["state"].is_string(), "an outcome taken without a state");
  if (!outcome->applied) {
    require(value["state"] == "closed-without-applying", "a request closed on another state");
    return 0;
  }
  require(value["state"] == "applied" && value["kind"] == json(kind), "an outcome of another state or kind applied");
  require(outcome->applied->size() == 8, "a deletion status without exactly its eight fields");
  require((*outcome->applied)["requestId"] == json(request_id), "a deletion status of another request");
  return 0;
}
