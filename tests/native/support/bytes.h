#pragma once
// Text as the byte vector that the save, package and signature interfaces take.

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvala::test {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace corvala::test
