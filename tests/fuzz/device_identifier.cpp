// The device identifier read from the slot or the "device-id" file: an accepted text is a canonical
// identifier, and checking the accepted text again gives it unchanged.

#include "common/uuid.h"
#include "fuzz_support.h"
#include "secure_store/device_identity.h"

using corvala::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto identifier = corvala::secure_store::check_device_identifier(corvala::fuzz::text_of(data, size));
  if (!identifier) return 0;
  require(corvala::common::is_canonical_identifier(*identifier), "an accepted identifier is not canonical");
  require(corvala::secure_store::check_device_identifier(*identifier) == identifier, "checking is not stable");
  return 0;
}
