// The saved login state: a record that is read and written again reads back equal.

#include "fuzz_support.h"
#include "secure_store/saved.h"

using namespace corvala::secure_store;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto saved = deserialize_saved(corvala::fuzz::text_of(data, size));
  // Refusing the text is a valid result; the checks below bind only records that were read.
  if (!saved) return 0;
  (void)is_valid_session_account(saved->account.value_or(SessionAccount{}));
  auto written = serialize_saved(*saved);
  require(written.has_value(), "a record read from valid text could not be written");
  auto again = deserialize_saved(written->view());
  require(again.has_value(), "the written record does not read");
  require(*again == *saved, "the written record reads back different");
  // Compares the two written results as well as the records, so a second write that differs from
  // the first fails even when both records compare equal.
  require(serialize_saved(*again) == written, "writing is not stable");
  return 0;
}
