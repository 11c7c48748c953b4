#pragma once
// The ceiling of a test's wait: every wait ends on its event long before, so it only stops a test
// that hangs.

#include <chrono>

namespace corvala::test {

inline constexpr std::chrono::minutes hung{1};

}  // namespace corvala::test
