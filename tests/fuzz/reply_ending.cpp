// How the request gate reads what a reply ended. Input: one byte saying whether the request was the
// status query, two bytes of status (big-endian), then the body. The account ends only on a JSON text (no
// NUL byte, nested within the reply limit), an object whose "code" names a deleted or pending account; the
// session only on status 401 or on a status query's reply whose "authenticated" is false; anything else
// ends nothing.

#include <nlohmann/json.hpp>

#include "backend/reply_ending.h"
#include "fuzz_support.h"
#include "json_checks.h"

using namespace corvala::backend;
using corvala::fuzz::require;
using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool is_status_get = (data[0] & 1) != 0;
  NativeResponse reply;
  reply.status = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  reply.contentType = "application/json";
  reply.bytes.assign(corvala::fuzz::text_of(data + 3, size - 3));

  json body = corvala::fuzz::parse_json_text(reply.bytes);
  if (body.is_discarded() || corvala::fuzz::nested_deeper_than(body, 127)) body = nullptr;
  const json* code = body.is_object() && body.contains("code") ? &body["code"] : nullptr;
  const bool names_ended_account =
      code != nullptr && (*code == "ACCOUNT_DELETED" || *code == "ACCOUNT_DELETION_PENDING");
  const bool signed_out =
      is_status_get && body.is_object() && body.contains("authenticated") && body["authenticated"] == false;

  const Ended ended = what_ended(reply, is_status_get);
  if (names_ended_account) {
    require(ended == Ended::account, "a deleted account not seen");
  } else if (reply.status == 401 || signed_out) {
    require(ended == Ended::session, "an ended session not seen");
  } else {
    require(ended == Ended::nothing, "an ending read from a reply that says none");
  }
  return 0;
}
