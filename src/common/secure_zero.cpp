#include "common/secure_zero.h"

#include <sodium.h>

namespace corvala::common {

void secure_zero(std::string& text) {
  // The whole capacity: a shorter text may have left older bytes behind its end.
  text.resize(text.capacity());
  sodium_memzero(text.data(), text.size());
  text.clear();
}

}  // namespace corvala::common
