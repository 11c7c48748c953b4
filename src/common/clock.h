#pragma once
// Wall-clock time in whole Unix seconds, behind a function type so tests can set the time.

#include <chrono>
#include <cstdint>
#include <functional>

namespace corvala::common {

// Whole seconds since 1970-01-01 00:00:00 UTC.
using Clock = std::function<std::uint64_t()>;

// The system clock in whole seconds, fractions discarded; a clock set before 1970 gives 0.
std::uint64_t unix_now();

// The same conversion for a given moment.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point moment);

}  // namespace corvala::common
