// How the request gate reads what a reply ended. Input: one byte saying whether the request was the
// status query, two bytes of status (big-endian), then the body. The account ends only when the body's
// top-level "code" (as the members' reader reads it, however deep the rest nests) names a deleted or
// pending account; the session only on status 401 or on a status query's reply whose "authenticated"
// is false; anything else ends nothing. What the gate skips reading, as it cannot name a code, never
// changes that.

#include "backend/reply_ending.h"
#include "backend/ending_members.h"
#include "fuzz_support.h"

using namespace corvala::backend;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool is_status_get = (data[0] & 1) != 0;
  NativeResponse reply;
  reply.status = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  reply.contentType = "application/json";
  reply.bytes.assign(corvala::fuzz::text_of(data + 3, size - 3));

  const EndingMembers members = read_ending_members(reply.bytes);
  const bool names_ended_account = members.code == "ACCOUNT_DELETED" || members.code == "ACCOUNT_DELETION_PENDING";
  const bool signed_out = is_status_get && members.authenticated == false;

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
