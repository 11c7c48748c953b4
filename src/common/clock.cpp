/*
 * Converts system clock moments to unsigned Unix seconds.
 */
#include "common/clock.h"

namespace corvala::common {

std::uint64_t unix_seconds(std::chrono::system_clock::time_point moment) {
  const auto since_epoch = moment.time_since_epoch();
  // Cast to unsigned, a negative count would become a huge time.
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

std::uint64_t unix_now() { return unix_seconds(std::chrono::system_clock::now()); }

}  // namespace corvala::common
