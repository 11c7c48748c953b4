// The two recovery records this system only reads and never writes: the account index and the account
// proof. The first input byte picks the reader; neither may crash, hang or leak on any text.

#include "fuzz_support.h"
#include "secure_store/recovery_credentials.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = corvala::fuzz::text_of(data + 1, size - 1);
  if (data[0] & 1) {
    (void)corvala::secure_store::deserialize_account_proof(text);
  } else {
    (void)corvala::secure_store::deserialize_account_index(text);
  }
  return 0;
}
