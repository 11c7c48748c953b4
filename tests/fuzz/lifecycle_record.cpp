// The lifecycle record: a record that is read and written again reads back equal, and checking it against
// its scope never fails harder than saying no.

#include "secure_store/lifecycle_record.h"
#include "fuzz_support.h"

using namespace corvala::secure_store;
using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = deserialize_lifecycle_record(corvala::fuzz::text_of(data, size));
  if (!record) return 0;
  (void)is_valid_lifecycle_record(*record, record->scope);
  auto written = serialize_lifecycle_record(*record);
  require(written.has_value(), "a record read from valid text could not be written");
  auto again = deserialize_lifecycle_record(written->view());
  require(again.has_value(), "the written record does not read");
  require(*again == *record, "the written record reads back different");
  require(serialize_lifecycle_record(*again) == written, "writing is not stable");
  return 0;
}
