#include "common/sodium.h"

#include <cstdlib>

#include <sodium.h>

namespace corvala::common {

void ensure_sodium() {
  static const bool ready = [] { return sodium_init() >= 0; }();
  if (!ready) std::abort();
}

}  // namespace corvala::common
